// Windows ANSI: every byte round-trips, and the UTF-8 conversions of the tools.
#include "document/windows_ansi.h"

#include <gtest/gtest.h>

namespace korvelin {
namespace {

TEST(WindowsAnsi, EveryByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(AnsiByte(AnsiCharacter(byte)), byte) << b;
        std::string back;
        ASSERT_TRUE(Utf8ToAnsi(AnsiToUtf8(std::string(1, static_cast<char>(byte))), back)) << b;
        EXPECT_EQ(back, std::string(1, static_cast<char>(byte))) << b;
    }
}

TEST(WindowsAnsi, Utf8Conversions) {
    EXPECT_EQ(AnsiToUtf8("12.3\xB1"
                         "0.5 mV \x80"),
              "12.3\u00B1"
              "0.5 mV \u20AC");
    std::string ansi = "kept";
    EXPECT_TRUE(Utf8ToAnsi("Ringer, 20 \u00B0C \u2013 \u00B5S", ansi));
    EXPECT_EQ(ansi, "Ringer, 20 \xB0"
                    "C \x96 \xB5S");
    ansi = "kept";
    EXPECT_FALSE(Utf8ToAnsi("\u03A9", ansi));   // not in the code page
    EXPECT_FALSE(Utf8ToAnsi("\xC3", ansi));     // cut short
    EXPECT_FALSE(Utf8ToAnsi("\xC0\x80", ansi)); // overlong
    EXPECT_EQ(ansi, "kept");
}

} // namespace
} // namespace korvelin
