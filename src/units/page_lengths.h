// The four lengths of the printed frame as the page setup shows and reads them: frame width
// and height, left and top margin, in centimetres.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "numeric/real.h"

namespace korvelin {

struct PageLengths {
    Real FrameWidth;
    Real FrameHeight;
    Real MarginLeft;
    Real MarginTop;
    friend bool operator==(const PageLengths&, const PageLengths&) = default;
};

// A length as it is shown: fixed-point with one decimal, no leading spaces ("16.0").
std::string PageLengthText(Real centimetres);

// A length as it is read: the first 20 characters, leading spaces skipped, then the number
// syntax of quantity texts with nothing after it (no unit, no inner or trailing space).
// Anything else reads as 0.
Real ReadPageLength(std::string_view text);

// The texts in the order width, height, left, top. A width or height is taken only when it
// is at least 1 cm, otherwise the previous one stays; the margins are taken as read, 0 for an
// invalid text and negative values included.
void ApplyPageLengthTexts(const std::array<std::string_view, 4>& texts, PageLengths& lengths);

} // namespace korvelin
