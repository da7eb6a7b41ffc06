// Reading a whole number from a dialog text.
#include "units/whole_number.h"

#include <algorithm>
#include <cstdint>

namespace korvelin {

namespace {

constexpr std::int64_t SmallestWhole = -32768;
constexpr std::int64_t LargestWhole = 32767;

int DigitValue(char c, int base) {
    int value = base; // not a digit of the base
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < base ? value : -1;
}

} // namespace

int ReadWholeNumber(std::string_view text) {
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos) {
        return 0;
    }
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        ++at;
    }
    int base = 10;
    if (at < text.size() && text[at] == '$') {
        base = 16;
        ++at;
    }
    if (at == text.size()) {
        return 0; // a sign or "$" without digits
    }
    // The magnitude is capped once it passes the 16-bit range, so long digit strings cannot
    // overflow; such a number reads as 0 below anyway.
    std::int64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        const int digit = DigitValue(text[at], base);
        if (digit < 0) {
            return 0;
        }
        magnitude = std::min<std::int64_t>(magnitude * base + digit, LargestWhole + 2);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < SmallestWhole || value > LargestWhole) {
        return 0;
    }
    return static_cast<int>(value);
}

} // namespace korvelin
