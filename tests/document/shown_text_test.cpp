// Names made safe for a terminal and for a UTF-8 table.
#include "document/shown_text.h"

#include <gtest/gtest.h>

namespace korvelin {
namespace {

// Runs each text through two filters: ValidUtf8 escapes only bytes that are not well-formed UTF-8,
// while WithoutControls escapes control characters as well.
TEST(ShownText, BadBytesAndControlsBecomeEscapes) {
    struct Case {
        std::string_view Text, Utf8, Shown;
    };
    using namespace std::string_view_literals;
    // The sv suffix keeps the text beyond its zero byte. C2 9B is valid UTF-8 for a control
    // character, so only WithoutControls changes it, writing the code point as \x9B and not its
    // two bytes.
    const Case cases[] = {
        {"plain ±.cpt", "plain ±.cpt", "plain ±.cpt"},
        {"\xFF\xFEx", "\\xFF\\xFEx", "\\xFF\\xFEx"},
        {"cut \xC3", "cut \\xC3", "cut \\xC3"},
        {"\xC0\xAF", "\\xC0\\xAF", "\\xC0\\xAF"},               // an overlong slash
        {"\xED\xA0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"}, // a surrogate
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\x1B[2Jx\tb\r\n", "\x1B[2Jx\tb\r\n", "\\x1B[2Jx\\x09b\\x0D\\x0A"},
        {"a\0b"sv, "a\0b"sv, "a\\0b"},
        {"\xC2\x9B"
         "1m \x7F",
         "\xC2\x9B"
         "1m \x7F",
         "\\x9B1m \\x7F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Text));
        EXPECT_EQ(ValidUtf8(c.Text), c.Utf8);
        EXPECT_EQ(WithoutControls(c.Text), c.Shown);
    }
}

} // namespace
} // namespace korvelin
