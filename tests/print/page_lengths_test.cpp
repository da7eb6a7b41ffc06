// The page setup's lengths: how they are shown, read and taken on OK.
#include <gtest/gtest.h>

#include "units/page_lengths.h"

namespace korvelin {
namespace {

TEST(PageLengths, ShownWithOneDecimal) {
    EXPECT_EQ(PageLengthText(Real::Make(16)), "16.0");
    EXPECT_EQ(PageLengthText(Real::Make(1)), "1.0");
    EXPECT_EQ(PageLengthText(Real::Make(0.25L)), "0.3"); // an exact half goes up
    EXPECT_EQ(PageLengthText(Real::Make(-1)), "-1.0");
}

TEST(PageLengths, ReadSkippingLeadingSpacesOnly) {
    struct Case {
        const char* text;
        Extended value;
    };
    // After leading spaces the rest must parse as a whole: a trailing or inner space, a unit or a
    // decimal comma turns the reading into 0, so "2,5" does not give 2. An exponent out of range,
    // as in 1e5000, also gives 0 and not infinity.
    const Case cases[] = {
        {"16.0", 16},
        {"   2.5", 2.5L},
        {"-1", -1},
        {"+3", 3},
        {"1e1", 10},
        {".5", 0.5L},
        {"2,5", 0},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"2.5 ", 0},
        {"2 .5", 0},
        {"5 cm", 0},
        {"1e5000", 0},
        {"                    5", 0}, // the 5 lies beyond the 20 characters read
        {"0000000000000000001.5", 1}, // only the first 20 characters are read
    };
    for (const Case& c : cases) {
        // The quotes make empty and blank texts visible in a failure message.
        EXPECT_EQ(Extended(ReadPageLength(c.text)), c.value) << '"' << c.text << '"';
    }
}

TEST(PageLengths, OkKeepsTooSmallSizesAndTakesMarginsAsRead) {
    const PageLengths defaults{Real::Make(16), Real::Make(24), Real::Make(2), Real::Make(1)};
    struct Case {
        std::array<std::string_view, 4> texts;
        Extended width, height, left, top;
    };
    // Sizes are taken from 1 up: 0.99 and -30 keep the default, 1 is stored. Unreadable text
    // counts as 0, which a size rejects but a margin accepts, so "abc" moves the left margin from
    // 2 to 0.
    const Case cases[] = {
        {{"17.5", "20", "3", "0.5"}, 17.5L, 20, 3, 0.5L},
        {{"0.5", "abc", "abc", "-1"}, 16, 24, 0, -1},
        {{"2,5", "1", "2,5", " 3"}, 16, 1, 0, 3},
        {{"0.99", "-30", "0", "1e3"}, 16, 24, 0, 1000},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that a kept size is the default and not the previous
        // row's.
        PageLengths lengths = defaults;
        ApplyPageLengthTexts(c.texts, lengths);
        EXPECT_EQ(Extended(lengths.FrameWidth), c.width) << c.texts[0];
        EXPECT_EQ(Extended(lengths.FrameHeight), c.height) << c.texts[1];
        EXPECT_EQ(Extended(lengths.MarginLeft), c.left) << c.texts[2];
        EXPECT_EQ(Extended(lengths.MarginTop), c.top) << c.texts[3];
    }
}

} // namespace
} // namespace korvelin
