// Names made safe for a terminal and for a UTF-8 table.
#include "document/shown_text.h"

#include <gtest/gtest.h>

namespace korvelin {
namespace {

TEST(ShownText, BadBytesAndControlsBecomeEscapes) {
    struct Case {
        std::string_view Text, Utf8, Shown, Cell;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"plain ±.cpt", "plain ±.cpt", "plain ±.cpt", "plain ±.cpt"},
        {"\xFF\xFEx", "\\xFF\\xFEx", "\\xFF\\xFEx", "\\xFF\\xFEx"},
        {"cut \xC3", "cut \\xC3", "cut \\xC3", "cut \\xC3"},
        {"\xC0\xAF", "\\xC0\\xAF", "\\xC0\\xAF", "\\xC0\\xAF"}, // an overlong slash
        {"\xED\xA0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"}, // a surrogate
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\x1B[2Jx\tb\r\n", "\x1B[2Jx\tb\r\n", "\\x1B[2Jx\\x09b\\x0D\\x0A",
         "\\x1B[2Jx\\x09b\\x0D\\x0A"},
        {"a\0b"sv, "a\0b"sv, "a\\0b", "a\\x00b"},
        // A C1 control in a table is its two bytes, which \x9B alone would not give back.
        {"\xC2\x9B"
         "1m \x7F",
         "\xC2\x9B"
         "1m \x7F",
         "\\x9B1m \\x7F", "\\xC2\\x9B1m \\x7F"},
        // On a terminal a backslash is shown as it is; in a table it is an escape too.
        {"a\\xFF\\", "a\\xFF\\", "a\\xFF\\", "a\\x5CxFF\\x5C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Text));
        EXPECT_EQ(ValidUtf8(c.Text), c.Utf8);
        EXPECT_EQ(WithoutControls(c.Text), c.Shown);
        EXPECT_EQ(TableCellText(c.Text), c.Cell);
        EXPECT_EQ(TableCellBytes(c.Cell), c.Text);
    }
}

// Every text of two bytes, a valid sequence or not, comes back from its table cell.
TEST(ShownText, EveryTableCellReadsBackAsItsText) {
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            const std::string text{static_cast<char>(first), static_cast<char>(second)};
            const std::string cell = TableCellText(text);
            ASSERT_EQ(TableCellBytes(cell), text) << cell;
            ASSERT_EQ(ValidUtf8(cell), cell);
            ASSERT_EQ(WithoutControls(cell), cell);
        }
    }
}

} // namespace
} // namespace korvelin
