// Reading a whole number from a dialog text: the point numbers and the axis partition.
#pragma once

#include <string_view>

namespace korvelin {

// The whole number a text holds: leading spaces are skipped, then an optional "+" or "-",
// then decimal digits, or "$" and hexadecimal digits (either case); nothing may follow.
// Any other text, an empty one included, reads as 0. The fields these numbers go into are
// signed 16-bit, so a number outside -32768..32767 also reads as 0 rather than wrapping
// around into a value the user never typed.
int ReadWholeNumber(std::string_view text);

} // namespace korvelin
