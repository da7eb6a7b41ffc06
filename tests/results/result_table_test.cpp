// Result tables: shortest number texts, CSV and TSV rows, the spectrum table.
#include <gtest/gtest.h>

#include <cmath>

#include "numeric/shortest_text.h"
#include "results/result_table.h"

namespace korvelin {
namespace {

TEST(ResultTable, ShortestTextReadsBackToTheSameReal) {
    struct Case {
        Extended Value;
        std::string Text;
    };
    const Case cases[] = {
        {0, "0"},
        {0.01L, "0.01"},
        {-0.0505L, "-0.0505"},
        {1e-9L, "1e-09"},
        {42.2e-9L, "4.22e-08"},
        {16379, "16379"},
        {50, "50"},
        {-6000, "-6000"},
        {1e10L, "1e+10"},
        {0.0001L, "0.0001"},
        {120.5L, "120.5"},
        {1.0L / 3.0L, "0.3333333333335"},
        {1.2e6L, "1.2e+06"}, // as long as "1200000": the plain form only when shorter
    };
    for (const Case& c : cases) {
        const Real real = Real::Make(c.Value);
        EXPECT_EQ(ShortestText(real), c.Text) << double(c.Value);
        EXPECT_EQ(Real::Make(std::stold(ShortestText(real))), real);
    }
    // A Real whose neighbours lie close: every text of fewer digits names another Real.
    const Real third = Real::Make(1.0L / 3.0L);
    const std::string text = ShortestText(third);
    EXPECT_NE(Real::Make(std::stold(text.substr(0, text.size() - 1))), third);
}

TEST(ResultTable, CsvQuotesWhatNeedsItAndTsvNeverQuotes) {
    const std::vector<std::string> cells = {
        "plain", "a,b", "say \"hi\"", " padded", "two\nlines", "carriage\r", ""};
    EXPECT_EQ(TableRow(TableFormat::Csv, cells),
              "plain,\"a,b\",\"say \"\"hi\"\"\",\" padded\",\"two\nlines\",\"carriage\r\",\r\n");
    EXPECT_EQ(TableRow(TableFormat::Tsv, {"a\tb", "c\r\nd", "e,f"}), "a b\tc  d\te,f\n");
    EXPECT_EQ(TableFormatFor("out/T.TSV"), TableFormat::Tsv);
    EXPECT_EQ(TableFormatFor("t.csv"), TableFormat::Csv);
    EXPECT_EQ(TableFormatFor("-"), TableFormat::Csv);
}

TEST(ResultTable, EmptyCellsForValuesNotComputed) {
    EXPECT_EQ(RealCell(std::nullopt), "");
    EXPECT_EQ(IntegerCell(std::nullopt), "");
    EXPECT_EQ(IntegerCell(-3), "-3");
}

// One row per k = 0 .. N / 2, the frequency and the parts in nS as Real texts.
TEST(ResultTable, SpectrumRowsOfTheRealTransform) {
    const std::vector<SpectrumPoint> points = {
        {0, Real::Make(0), 40, 0, 40},
        {1, Real::FromExtended(1 / (4 * Extended(Real::Make(0.001L)))), 3, -4, 5},
        {2, std::nullopt, -0.5, 0, 0.5},
    };
    EXPECT_EQ(SpectrumTable(points), "k,frequency_hz,re_ns,im_ns,magnitude_ns\r\n"
                                     "0,0,40,0,40\r\n"
                                     "1,250.0000000002,3,-4,5\r\n"
                                     "2,,-0.5,0,0.5\r\n");
    EXPECT_EQ(SpectrumTable(points, TableFormat::Tsv).substr(0, 2), "k\t");
}

// What a spreadsheet would take for a formula is guarded, a name that is no UTF-8 or holds
// control characters is escaped and reads back as it was, and numbers stay as they are.
TEST(ResultTable, CellsAreSafeForASpreadsheet) {
    const struct {
        std::string File, Message;
        std::string Csv; // file, message and the resistance cell, in CSV
    } cases[] = {
        {"=HYPERLINK(\"x\").cpt", "", "\"./=HYPERLINK(\"\"x\"\").cpt\",,-1e-09"},
        {"+1.cpt", "=1+1", "./+1.cpt,\"'=1+1\",-1e-09"},
        {"-2.cpt", "@SUM(1) is bad", "./-2.cpt,\"'@SUM(1) is bad\",-1e-09"},
        {"@SUM(1).cpt", "-", "./@SUM(1).cpt,\"'-\",-1e-09"},
        {"in/=x.cpt", "ok, this is fine", "in/=x.cpt,\"ok, this is fine\",-1e-09"},
        {"bad\xFF\xC3.cpt", "\xFF\xC3.cpt is no file",
         "bad\\xFF\\xC3.cpt,\\xFF\\xC3.cpt is no file,-1e-09"},
        {"\ttab\r\n.cpt", "", "\\x09tab\\x0D\\x0A.cpt,,-1e-09"},
        // A backslash is an escape of its own, so that every escape reads back as one byte.
        {"back\\x41\\.cpt", "\\ \xC2\x85", "back\\x5Cx41\\x5C.cpt,\\x5C \\xC2\\x85,-1e-09"},
        // A name that already begins with "./" before a formula keeps its own "./".
        {"./=x.cpt", "", "././=x.cpt,,-1e-09"},
        {"./x.cpt", "", "./x.cpt,,-1e-09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        ResultRow row;
        row.File = c.File;
        row.Status = "ok";
        row.Message = c.Message;
        row.Resistance = Real::Make(-1e-9L);
        std::vector<std::string> cells = ResultRowCells(row);
        const std::string csv = TableRow(TableFormat::Csv, {cells[0], cells[20], cells[6]});
        EXPECT_EQ(csv, c.Csv + "\r\n");
        EXPECT_EQ(PathOfCell(cells[0]), c.File);
        // Tabs and line breaks of a name do not become spaces in TSV either.
        EXPECT_EQ(TableRow(TableFormat::Tsv, {cells[0]}).find_first_of("\t\r"), std::string::npos);
    }
}

// A cell written before backslashes were escaped keeps a backslash that begins no escape; a
// cell that would name a path with a NUL byte names none.
TEST(ResultTable, PathCellsReadBackLikeTheNamesTheyWereMadeFrom) {
    EXPECT_EQ(PathOfCell("old\\name\\x4.cpt\\"), "old\\name\\x4.cpt\\");
    EXPECT_EQ(PathOfCell("d/M\\xE4rz.cpt"), "d/M\xE4rz.cpt");
    EXPECT_EQ(PathOfCell("lower\\xe4.cpt"), "lower\\xe4.cpt");
    EXPECT_EQ(PathOfCell("a.cpt\\x00../../x.cpt"), std::nullopt);
}

// Only outside text gets the apostrophe: the channel's name, and a message that begins with
// a name. The program's own texts are written as the window shows them, also where a
// spreadsheet would take them for a formula.
TEST(ResultTable, OnlyOutsideTextIsGuarded) {
    ResultRow row;
    row.File = "-1.abf";
    row.Channel = "-Vm";
    row.AverageText = "-33.56\xC2\xB1"
                      "3.56 mV,  0.00\xC2\xB1"
                      "0.00 nS";
    const struct {
        std::string Message;
        TextOrigin Start;
        std::string Cell;
    } cases[] = {
        {"--evaluate: at sample 2500 the reference stretch ends at sample 2000",
         TextOrigin::Program,
         "--evaluate: at sample 2500 the reference stretch ends at sample 2000"},
        {"--evaluate: invalid sample index \"=1\tx\"", TextOrigin::Program,
         "--evaluate: invalid sample index \"=1\\x09x\""},
        {"-1.abf has no channel \"x\"", TextOrigin::Outside, "'-1.abf has no channel \"x\""},
        {"@x.cpt is not a regular file", TextOrigin::Outside, "'@x.cpt is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        row.Message = c.Message;
        row.MessageStart = c.Start;
        const std::vector<std::string> cells = ResultRowCells(row);
        EXPECT_EQ(cells[20], c.Cell);
        EXPECT_EQ(cells[0], "./-1.abf");
        EXPECT_EQ(cells[18], row.AverageText);
        EXPECT_EQ(cells[22], "'-Vm");
    }
    // A cell of a table written when every such text got the apostrophe.
    EXPECT_TRUE(IsGuardedOwnCell("'" + row.AverageText, row.AverageText));
    EXPECT_FALSE(IsGuardedOwnCell(row.AverageText, row.AverageText));
    EXPECT_FALSE(IsGuardedOwnCell("'ok", "ok")); // never written so
    EXPECT_FALSE(IsGuardedOwnCell("'-1", "-2"));
}

} // namespace
} // namespace korvelin
