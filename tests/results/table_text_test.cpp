// Tables read back: what TableRow writes comes back as the same cells, in CSV and TSV.
#include <gtest/gtest.h>

#include "results/table_text.h"

namespace korvelin {
namespace {

TEST(TableText, ReadsBackTheCellsTableRowWrote) {
    const TableCells rows = {
        {"file", "status", "average_text"},
        {"a, b.cpt", "note: \"quoted\"",
         "-26.15\xC2\xB1"
         "1.92 mV,  42.2\xC2\xB1"
         "4.1 nS"},
        {" lead", "two\r\nlines", ""},
        {"", "", "lone\rcr"},
    };
    std::string csv;
    for (const std::vector<std::string>& row : rows) {
        csv += TableRow(TableFormat::Csv, row);
    }
    TableCells read;
    std::string error;
    ASSERT_TRUE(ReadTableText("\xEF\xBB\xBF" + csv, TableFormat::Csv, read, error)) << error;
    EXPECT_EQ(read, rows);

    // TSV has no quoting: a cell's tabs and line breaks became spaces.
    std::string tsv;
    for (const std::vector<std::string>& row : rows) {
        tsv += TableRow(TableFormat::Tsv, row);
    }
    ASSERT_TRUE(ReadTableText(tsv, TableFormat::Tsv, read, error));
    ASSERT_EQ(read.size(), rows.size());
    EXPECT_EQ(read[1], rows[1]);
    EXPECT_EQ(read[2][1], "two  lines");

    // A spreadsheet's LF line ends and a last line without one.
    ASSERT_TRUE(ReadTableText("a,b\n1,\"2\"", TableFormat::Csv, read, error));
    EXPECT_EQ(read, (TableCells{{"a", "b"}, {"1", "2"}}));
}

TEST(TableText, RefusesABrokenQuoteAndKeepsTheRows) {
    TableCells read = {{"kept"}};
    std::string error;
    EXPECT_FALSE(ReadTableText("a,b\r\n1,\"2\r\n3,4\r\n", TableFormat::Csv, read, error));
    EXPECT_EQ(error, "line 2: a quoted cell is not closed");
    EXPECT_FALSE(ReadTableText("a,b\r\n\"1\"x,2\r\n", TableFormat::Csv, read, error));
    EXPECT_EQ(error, "line 2: text after a closing quote");
    EXPECT_EQ(read, (TableCells{{"kept"}}));
}

} // namespace
} // namespace korvelin
