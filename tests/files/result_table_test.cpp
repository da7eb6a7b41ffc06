// Result tables: shortest number texts, CSV and TSV rows, the spectrum table.
#include <gtest/gtest.h>

#include <cmath>

#include "files/result_table.h"
#include "numeric/shortest_text.h"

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

TEST(ResultTable, SpectrumRowsWithSignedFrequencies) {
    Document doc;
    doc.Header.SamplingPeriod = Real::Make(0.001L);
    const int n = 4;
    for (int slot = 1; slot <= 2 * n; ++slot) {
        doc.FourierBuffer[slot] = Real::Make(slot % 2 == 1 ? 3 * slot : -4 * slot);
    }
    // The period is the Real nearest 0.001 s, so the frequencies are not round numbers.
    const std::string table = SpectrumTable(doc, n);
    EXPECT_EQ(table, "k,frequency_hz,re_ns,im_ns,magnitude_ns\r\n"
                     "0,0,3,-8,8.54400374532\r\n"
                     "1,250.0000000002,9,-16,18.35755975067\r\n"
                     "2,500.0000000005,15,-24,28.30194339616\r\n"
                     "3,-250.0000000002,21,-32,38.275318418\r\n");
}

} // namespace
} // namespace korvelin
