// Whole numbers from dialog texts: signs, hexadecimal, the 16-bit range and refused texts.
#include "units/whole_number.h"

#include <gtest/gtest.h>

#include <string_view>

namespace korvelin {
namespace {

// Checks the reading of a whole number from typed text. The accepted table allows leading spaces,
// then one sign, then $ for hexadecimal digits; the refused table expects 0 for trailing
// characters, a lone sign and values outside -32768 to 32767. A result of 0 therefore cannot tell
// a typed 0 from a refused text.
struct Case {
    std::string_view Text;
    int Expected;
};

TEST(ReadWholeNumber, ReadsTheTextsItAccepts) {
    const Case cases[] = {
        {"7", 7},           {"   12", 12},    {"+5", 5},     {"-3", -3},    {"007", 7},
        {"$1F", 31},        {"$ff", 255},     {"-$10", -16}, {"  +$a", 10}, {"32767", 32767},
        {"-32768", -32768}, {"$7FFF", 32767}, {"0", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadWholeNumber(c.Text), c.Expected) << '"' << c.Text << '"';
    }
}

TEST(ReadWholeNumber, ReadsEverythingElseAsZero) {
    // Hexadecimal does not wrap to a negative number: $8000 is 32768 and is refused like the
    // decimal form.
    const std::string_view texts[] = {
        "",    "   ",   "3x",     "5 ",    "+",
        "-",   "$",     "1.5",    "- 5",   "\t5",
        "$G",  "0x10",  "5e2",    "1,000", "++1",
        "$-1", "32768", "-32769", "$8000", "99999999999999999999999999",
    };
    for (std::string_view text : texts) {
        EXPECT_EQ(ReadWholeNumber(text), 0) << '"' << text << '"';
    }
}

} // namespace
} // namespace korvelin
