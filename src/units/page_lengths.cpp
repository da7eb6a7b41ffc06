// The page setup's rules for showing and reading lengths.
#include "units/page_lengths.h"

#include "numeric/number_text.h"
#include "units/units.h"

namespace korvelin {

namespace {

constexpr std::size_t EditTextLimit = 20;

} // namespace

std::string PageLengthText(Real centimetres) {
    return FixedPointText(centimetres, 1);
}

Real ReadPageLength(std::string_view text) {
    // The cut comes before the spaces are skipped, so leading spaces use up the limit: 20 spaces
    // and then "5" reads as 0.
    text = text.substr(0, EditTextLimit);
    const std::size_t start = text.find_first_not_of(' ');
    Real value;
    // An empty text also gives npos here, which keeps substr from being called with a start past
    // the end.
    if (start == std::string_view::npos || !ReadNumber(text.substr(start), value)) {
        return Real();
    }
    return value;
}

void ApplyPageLengthTexts(const std::array<std::string_view, 4>& texts, PageLengths& lengths) {
    const Real width = ReadPageLength(texts[0]);
    const Real height = ReadPageLength(texts[1]);
    // An unreadable text reads as 0 and fails this test too, so "abc" and "0.9" both keep the
    // previous width.
    if (Extended(width) >= 1) {
        lengths.FrameWidth = width;
    }
    if (Extended(height) >= 1) {
        lengths.FrameHeight = height;
    }
    lengths.MarginLeft = ReadPageLength(texts[2]);
    lengths.MarginTop = ReadPageLength(texts[3]);
}

} // namespace korvelin
