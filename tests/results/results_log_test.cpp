// The results log: a row for each kind of result, the columns it shares with korvelin-batch's
// table, the selected rows as TSV, the whole log as CSV and a Fourier row's spectrum.
#include "results/results_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "evaluation/averages.h"
#include "evaluation/fourier.h"
#include "interaction/picking.h"
#include "numeric/shortest_text.h"

namespace korvelin {
namespace {

Real R(Extended v) {
    return Real::Make(v);
}

// Twenty samples 10 ms apart, potential and conductance rising with the sample number.
Document Recording() {
    // The formulas fix the values that the tests below spell out: sample 7 has the time 0.07, the
    // potential -0.05 + 0.007 = -0.043 and, as 7 % 5 is 2, the conductance 2e-9 + 2e-9 = 4e-9.
    // Changing a coefficient here changes those texts.
    Document doc;
    doc.Header.SamplingPeriod = R(0.01L);
    for (int k = 0; k < 20; ++k) {
        doc.Samples.push_back(
            Sample{R(0.01L * k), R(-0.05L + 0.001L * k), R(1e-9L * (k % 5) + 2e-9L)});
    }
    doc.ParseAllRanges();
    return doc;
}

std::string Cell(const ResultsLogRow& row, std::string_view column) {
    const auto found = std::find(ResultsLogColumns.begin(), ResultsLogColumns.end(), column);
    // EXPECT_NE records a misspelt column but does not stop, so the lookup below still runs with
    // the unknown name.
    EXPECT_NE(found, ResultsLogColumns.end()) << column;
    return ResultsLogCell(row, column);
}

// The columns of the row that are not empty, by name.
std::vector<std::string> FilledColumns(const ResultsLogRow& row) {
    std::vector<std::string> names;
    // Cells and column names are matched by position. The loop runs to the number of columns and
    // indexes the cells with it, so a row with fewer cells would be read past its end. The names
    // come out in column order, which callers rely on when they compare whole lists.
    const std::vector<std::string> cells = ResultsLogCells(row);
    for (std::size_t i = 0; i < ResultsLogColumns.size(); ++i) {
        if (!cells[i].empty()) {
            names.emplace_back(ResultsLogColumns[i]);
        }
    }
    return names;
}

// The time is handed to the row as text, so the expected cells do not depend on when the test
// runs.
constexpr std::string_view Clock = "2026-12-22 19:30:05";
constexpr std::string_view File = "data/cell 7.cpt";

TEST(ResultsLog, SampleRow) {
    const Document doc = Recording();
    const ShownSample shown{7, doc.Samples[7], PointValues(doc, 7)};
    const ResultsLogRow row = MakeResultsLogRow(doc, shown, Clock, File);
    EXPECT_EQ(row.Kind, ResultKind::Sample);
    // This has to be an ASSERT: FilledColumns below indexes the cells by column number and must
    // not run on a row of another length.
    ASSERT_EQ(ResultsLogCells(row).size(), ResultsLogColumns.size());
    // The list is complete as well as ordered: a sample row that also filled a column of another
    // kind of result, such as an average or the Fourier size, would fail here.
    EXPECT_EQ(FilledColumns(row),
              (std::vector<std::string>{"time", "file", "kind", "shown", "status", "samples",
                                        "sampling_period_s", "pick_index", "pick_time_s",
                                        "potential_v", "conductance_s", "time_text",
                                        "potential_text", "conductance_text"}));
    EXPECT_EQ(Cell(row, "time"), Clock);
    EXPECT_EQ(Cell(row, "file"), File);
    EXPECT_EQ(Cell(row, "kind"), "sample");
    EXPECT_EQ(Cell(row, "status"), "ok");
    EXPECT_EQ(Cell(row, "samples"), "20");
    EXPECT_EQ(Cell(row, "sampling_period_s"), "0.01");
    EXPECT_EQ(Cell(row, "pick_index"), "7");
    EXPECT_EQ(Cell(row, "pick_time_s"), ShortestText(doc.Samples[7].Time));
    EXPECT_EQ(Cell(row, "potential_v"), "-0.043");
    EXPECT_EQ(Cell(row, "conductance_s"), "4e-09");
    EXPECT_EQ(Cell(row, "time_text"), shown.Texts.Time);
    EXPECT_EQ(Cell(row, "potential_text"), shown.Texts.Potential);
    EXPECT_EQ(Cell(row, "conductance_text"), shown.Texts.Conductance);
    EXPECT_EQ(Cell(row, "shown"), "sample 7: " + shown.Texts.Time + ", " + shown.Texts.Potential +
                                      ", " + shown.Texts.Conductance);
    // The numeric column potential_v holds a bare number, while the text column carries its unit
    // after a space.
    EXPECT_EQ(shown.Texts.Potential.substr(shown.Texts.Potential.size() - 2), " V"); // its unit
}

TEST(ResultsLog, AveragesRowInUtf8AndTheBatchForms) {
    const Document doc = Recording();
    // The first pick lies after the second on purpose. The row keeps the picks in the order given,
    // 12 then 2, with their times 0.12 and 0.02, while the count covers both ends whatever the
    // order: 12 - 2 + 1 = 11 samples.
    const std::optional<AverageValues> values = ComputeAverageValues(doc, 12, 2);
    ASSERT_TRUE(values);
    const ResultsLogRow row = MakeResultsLogRow(doc, ShownAverages{12, 2, *values}, Clock, File);
    EXPECT_EQ(row.Kind, ResultKind::Averages);
    EXPECT_EQ(Cell(row, "kind"), "averages");
    EXPECT_EQ(Cell(row, "average_from_index"), "12");
    EXPECT_EQ(Cell(row, "average_to_index"), "2");
    EXPECT_EQ(Cell(row, "average_from_time_s"), "0.12");
    EXPECT_EQ(Cell(row, "average_to_time_s"), "0.02");
    EXPECT_EQ(Cell(row, "average_samples"), "11");
    // The expected cells are made from the computed values themselves, so these four lines check
    // that each value lands in its own column, not the arithmetic of the averages.
    EXPECT_EQ(Cell(row, "potential_mean_v"), RealCell(values->PotentialMean));
    EXPECT_EQ(Cell(row, "potential_sd_v"), RealCell(values->PotentialDeviation));
    EXPECT_EQ(Cell(row, "conductance_mean_s"), RealCell(values->ConductanceMean));
    EXPECT_EQ(Cell(row, "conductance_sd_s"), RealCell(values->ConductanceDeviation));
    // The ANSI "±" of the result field becomes UTF-8.
    const std::string text = Cell(row, "average_text");
    EXPECT_NE(text.find("\xC2\xB1"), std::string::npos) << text;
    // In UTF-8 the sign is the two bytes C2 B1, in the ANSI text the single byte B1. Finding the
    // first B1 exactly one place after the first pair shows that no unconverted sign stands before
    // it.
    EXPECT_EQ(text.find('\xB1'), text.find("\xC2\xB1") + 1);
    EXPECT_EQ(Cell(row, "shown"), "12 to 2: " + text);
    EXPECT_TRUE(Cell(row, "pick_index").empty() && Cell(row, "fourier_n").empty());
}

// Every column of the batch table is a column of the log under the same name, so that the
// two tables line up by name; no name is used twice.
TEST(ResultsLog, SharesTheBatchTablesColumns) {
    for (const std::string_view column : ResultTableColumns) {
        EXPECT_NE(std::find(ResultsLogColumns.begin(), ResultsLogColumns.end(), column),
                  ResultsLogColumns.end())
            << column;
    }
    std::vector<std::string_view> sorted(ResultsLogColumns.begin(), ResultsLogColumns.end());
    std::sort(sorted.begin(), sorted.end());
    // adjacent_find compares neighbours only, which is why the names are sorted first: equal names
    // then stand side by side.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    // A shared column has one type and unit, and a name ends in its unit.
    for (const ResultColumn<ResultRow>& column : ResultTableSchema) {
        const auto same = std::find_if(ResultsLogSchema.begin(), ResultsLogSchema.end(),
                                       [&](const auto& c) { return c.Name == column.Name; });
        // The loop must stop here when the name is missing, as the next lines dereference the
        // iterator.
        ASSERT_NE(same, ResultsLogSchema.end());
        EXPECT_EQ(same->Type, column.Type) << column.Name;
        EXPECT_EQ(same->Unit, column.Unit) << column.Name;
    }
    for (const ResultColumn<ResultsLogRow>& column : ResultsLogSchema) {
        // The suffix is the unit in lower case after an underscore, so the unit V asks for a name
        // ending in "_v", as potential_v does. A column without a unit would give just "_", but
        // the check below then passes on its empty unit before it looks at the name.
        std::string suffix = "_" + std::string(column.Unit);
        std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_EQ(column.Unit.empty() || column.Name.ends_with(suffix), true) << column.Name;
        // Holds in both directions: a real column must name its unit, and an integer or text
        // column must have none.
        EXPECT_EQ(column.Unit.empty(), column.Type != ColumnType::Real) << column.Name;
    }
}

// Each cell of a row of every kind holds what its column's type says, as the DataFrame
// takes it: whole numbers in the integer columns, numbers in the real ones.
TEST(ResultsLog, CellsHoldTheirColumnsTypes) {
    Document doc = Recording();
    // With a resistance and a current set, the conductance run's row fills resistance_ohm and
    // current_a too, so those real columns are parsed as well.
    doc.Resistance = R(1e10L);
    doc.Current = R(1e-6L);
    const std::vector<ShownResult> shown = {
        ShownSample{7, doc.Samples[7], PointValues(doc, 7)},
        ShownAverages{2, 12, *ComputeAverageValues(doc, 2, 12)},
        ShownConductanceRun{12, doc.Samples[12], true, {ConductanceRunEnd::Completed, 20}},
    };
    for (const ShownResult& result : shown) {
        const std::vector<std::string> cells =
            ResultsLogCells(MakeResultsLogRow(doc, result, Clock, File));
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const ResultColumn<ResultsLogRow>& column = ResultsLogSchema[i];
            if (cells[i].empty() || column.Type == ColumnType::Text) {
                continue;
            }
            // The parsers stop quietly at the first character that does not fit and report how
            // many they took. A cell "4e-09" in an integer column would give 1 of 5 characters and
            // fail the comparison below. A cell that does not begin with a number makes them
            // throw, which fails the test too.
            std::size_t used = 0;
            if (column.Type == ColumnType::Integer) {
                std::stoll(cells[i], &used);
            } else {
                std::stold(cells[i], &used);
            }
            EXPECT_EQ(used, cells[i].size()) << column.Name << " " << cells[i];
        }
    }
}

TEST(ResultsLog, FourierRowKeepsItsSpectrum) {
    Document doc = Recording();
    const std::vector<std::string> texts = ComputeFourier(doc, 1, 10);
    ASSERT_EQ(texts.size(), 8u);
    // The results begin at slot 1 of the buffer, not 0, so the eighth and last of them is
    // FourierBuffer[8], read further down. The row is given a copy of 16 slots, twice N.
    const auto slots = doc.FourierBuffer.begin() + 1;
    const ShownFourier shown{1,
                             10,
                             8,
                             texts.back(),
                             std::vector<Real>(slots, slots + 16),
                             FourierConductances(doc, 1, 10)};
    // Worked out straight from the conductances of samples 1 to 10, so the expectation does not
    // pass through the log.
    const std::string expected =
        SpectrumTable(RealSpectrum(FourierConductances(doc, 1, 10), doc.Header.SamplingPeriod));

    ResultsLog log;
    // The sample row goes in first so that the log also holds a row without a spectrum, and so
    // that the Fourier row's number, 1, differs from the first.
    log.Add(
        MakeResultsLogRow(doc, ShownSample{1, doc.Samples[1], PointValues(doc, 1)}, Clock, File));
    log.Add(MakeResultsLogRow(doc, shown, Clock, File));
    const ResultsLogRow& row = log.Rows()[1];
    EXPECT_EQ(Cell(row, "kind"), "fourier");
    EXPECT_EQ(Cell(row, "fourier_from_index"), "1");
    EXPECT_EQ(Cell(row, "fourier_to_index"), "10");
    EXPECT_EQ(Cell(row, "fourier_n"), "8");
    EXPECT_EQ(Cell(row, "fourier_last_ns"), ShortestText(doc.FourierBuffer[8]));
    EXPECT_EQ(Cell(row, "fourier_last_text"), texts.back());
    // The result text may begin with a space. The summary in "shown" leaves that one out, so that
    // only a single space follows the colon, while fourier_last_text keeps the text unchanged.
    const std::string last = texts.back().substr(texts.back().front() == ' ' ? 1 : 0);
    EXPECT_EQ(Cell(row, "shown"), "1 to 10, N = 8: " + last);

    // The next analysis overwrites the document's buffer; the row still has its own.
    ASSERT_FALSE(ComputeFourier(doc, 3, 7).empty());
    EXPECT_EQ(log.SpectrumCsv(1), expected);
    // Row 0 is a sample and has no spectrum, 2 is just past the last row and -1 lies before the
    // first: each gives an empty text, not an error.
    EXPECT_EQ(log.SpectrumCsv(0), "");
    EXPECT_EQ(log.SpectrumCsv(2), "");
    EXPECT_EQ(log.SpectrumCsv(-1), "");
}

// The status is the batch table's: "ok" when the values stand, noted or not, and "failed"
// for a run that computed nothing; the notes are the message.
TEST(ResultsLog, ConductanceRunRowSaysHowItEnded) {
    struct Case {
        ConductanceRunEnd End;
        int Computed;
        bool TableBuilt;
        int Pick;
        std::string RunEnd;
        std::string Status;
        std::string Message;
    };
    // The picks 2000 and 2001 sit on both sides of the limit of the reference stretch: only the
    // second is noted. When two notes apply, how the run ended comes first and "; " joins them. In
    // the last case the table was not built either, yet the message says only that nothing ran.
    const Case cases[] = {
        {ConductanceRunEnd::Completed, 20, true, 12, "complete", "ok", ""},
        {ConductanceRunEnd::Stopped, 9, true, 12, "stopped by Esc", "ok",
         "stopped by Esc after 9 of 20 samples"},
        {ConductanceRunEnd::FitFailed, 14, true, 12, "local fit failed", "ok",
         "local fit failed at sample 14"},
        {ConductanceRunEnd::Completed, 20, false, 12, "complete", "ok",
         "the reference table is left from an earlier pick"},
        {ConductanceRunEnd::Completed, 20, true, 2500, "complete", "ok",
         "the reference stretch ends at sample 2000"},
        {ConductanceRunEnd::Stopped, 9, true, 2001, "stopped by Esc", "ok",
         "stopped by Esc after 9 of 20 samples; the reference stretch ends at sample 2000"},
        {ConductanceRunEnd::Completed, 20, true, 2000, "complete", "ok", ""},
        {ConductanceRunEnd::NotRun, 0, false, 2, "not run", "failed",
         "not run: the pick is one of the first 3 samples"},
    };
    Document doc = Recording();
    doc.Resistance = R(1e10L);
    doc.Current = R(1e-6L);
    for (const Case& c : cases) {
        // The recording has 20 samples, so a pick such as 2500 has no sample of its own. The last
        // one, 19, stands in for it, while the pick's number goes into the row unchanged.
        const ShownConductanceRun shown{c.Pick, doc.Samples[std::min(c.Pick, 19)], c.TableBuilt,
                                        ConductanceRunResult{c.End, c.Computed}};
        const ResultsLogRow row = MakeResultsLogRow(doc, shown, Clock, File);
        EXPECT_EQ(row.Kind, ResultKind::ConductanceRun);
        EXPECT_EQ(Cell(row, "kind"), "conductance");
        EXPECT_EQ(Cell(row, "run_end"), c.RunEnd);
        EXPECT_EQ(Cell(row, "status"), c.Status);
        EXPECT_EQ(Cell(row, "message"), c.Message);
        EXPECT_EQ(Cell(row, "run_computed"), std::to_string(c.Computed));
        EXPECT_EQ(Cell(row, "evaluate_index"), std::to_string(c.Pick));
        EXPECT_EQ(Cell(row, "reference_points"), "7");
        EXPECT_EQ(Cell(row, "analytical_points"), "7");
        // Both texts are expected in each case, even for the run that never started, whereas the
        // numeric cells for resistance and current are empty there.
        EXPECT_EQ(Cell(row, "resistance_text"), "10 G");
        EXPECT_EQ(Cell(row, "current_text"), "1 uA");
        EXPECT_EQ(Cell(row, "shown"), "at " + std::to_string(c.Pick) + ", 10 G, 1 uA: " + c.RunEnd);
        // A run that never started read neither value: an earlier run's would mislead.
        const bool ran = c.End != ConductanceRunEnd::NotRun;
        EXPECT_EQ(Cell(row, "resistance_ohm"), ran ? "1e+10" : "");
        EXPECT_EQ(Cell(row, "current_a"), ran ? "1e-06" : "");
    }
}

TEST(ResultsLog, SelectedRowsAsTsvAndTheWholeLogAsCsv) {
    const Document doc = Recording();
    ResultsLog log;
    for (const int index : {4, 5, 6}) {
        // The names are chosen for the two formats: the comma and the quotes of the middle row
        // need quoting in CSV, and the tab in the others would split a TSV cell in two.
        log.Add(MakeResultsLogRow(doc,
                                  ShownSample{index, doc.Samples[index], PointValues(doc, index)},
                                  Clock, index == 5 ? "a,\"b\".cpt" : "c\td.cpt"));
    }
    std::string header;
    for (const std::string_view column : ResultsLogColumns) {
        header += std::string(header.empty() ? "" : "\t") + std::string(column);
    }
    // Rows come out in the order of the selection, not of the log, so row 2 precedes row 0.
    // Numbers beyond the last row are skipped.
    const std::vector<int> selected = {2, 0, 3, 7}; // 3 and 7 are beyond the last row
    const std::string tsv = log.Table(TableFormat::Tsv, selected);
    const std::string rowOf2 = TableRow(TableFormat::Tsv, ResultsLogCells(log.Rows()[2]));
    const std::string rowOf0 = TableRow(TableFormat::Tsv, ResultsLogCells(log.Rows()[0]));
    EXPECT_EQ(tsv, header + "\n" + rowOf2 + rowOf0);
    // The 43 characters are 19 of the time, 7 of the name, 6 of the kind, 8 of "sample 6" and the
    // 3 tabs between them. The tab in the name has become a space, so the count of tabs below
    // still matches the columns.
    EXPECT_EQ(rowOf2.substr(0, 43), "2026-12-22 19:30:05\tc d.cpt\tsample\tsample 6");
    EXPECT_EQ(std::count(rowOf2.begin(), rowOf2.end(), '\t'), ResultsLogColumns.size() - 1);

    const std::string csv = log.Table(TableFormat::Csv);
    EXPECT_EQ(csv.substr(0, 28), "time,file,kind,shown,status,");
    // One line for the header and one for each of the three rows.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
    EXPECT_NE(csv.find("\r\n2026-12-22 19:30:05,\"a,\"\"b\"\".cpt\",sample,\"sample 5: "),
              std::string::npos);

    log.Clear();
    EXPECT_TRUE(log.Rows().empty());
    const std::vector<std::string> names(ResultsLogColumns.begin(), ResultsLogColumns.end());
    // An empty log still gives its header row.
    EXPECT_EQ(log.Table(TableFormat::Csv), TableRow(TableFormat::Csv, names));
}

// The clipboard's TSV and the saved CSV guard the texts that came from outside (the
// settings' resistance text, the recording's current text) and leave the program's own
// number texts as the window shows them.
TEST(ResultsLog, TablesGuardOnlyOutsideTexts) {
    Document doc = Recording();
    doc.GraphSettings.ResistanceText.Set("=1+1");
    doc.Header.CurrentText.Set("-50 pA");
    ResultsLog log;
    log.Add(MakeResultsLogRow(
        doc, ShownConductanceRun{12, doc.Samples[12], true, {ConductanceRunEnd::Completed, 20}},
        Clock, "/data/-x.cpt"));
    log.Add(
        MakeResultsLogRow(doc, ShownSample{7, doc.Samples[7], PointValues(doc, 7)}, Clock, File));
    const std::vector<std::string> run = ResultsLogTableCells(log.Rows()[0]);
    const std::vector<std::string> sample = ResultsLogTableCells(log.Rows()[1]);
    // Gives the position of a column's cell. An unknown name gives the number of columns, one past
    // the last cell, so the names used below must exist.
    const auto at = [](std::string_view column) {
        return static_cast<std::size_t>(
            std::find(ResultsLogColumns.begin(), ResultsLogColumns.end(), column) -
            ResultsLogColumns.begin());
    };
    EXPECT_EQ(run[at("resistance_text")], "'=1+1");
    EXPECT_EQ(run[at("current_text")], "'-50 pA");
    EXPECT_EQ(run[at("shown")], "at 12, =1+1, -50 pA: complete"); // begins with its own words
    EXPECT_EQ(run[at("file")], "/data/-x.cpt");
    EXPECT_EQ(sample[at("potential_text")], Cell(log.Rows()[1], "potential_text"));
    // Shows that the check above means something: the text does begin with a minus sign, which
    // earns the outside text "-50 pA" an apostrophe, and is still left alone.
    EXPECT_EQ(sample[at("potential_text")].front(), '-');
    // The window shows the texts themselves.
    EXPECT_EQ(Cell(log.Rows()[0], "current_text"), "-50 pA");
    const std::string tsv = log.Table(TableFormat::Tsv);
    // The tabs on both sides show that the apostrophe and the text are the whole cell. In CSV the
    // guarded cell is also put in quotes, though it holds no comma.
    EXPECT_NE(tsv.find("\t'=1+1\t"), std::string::npos) << tsv;
    EXPECT_NE(tsv.find("\t'-50 pA\t"), std::string::npos) << tsv;
    EXPECT_NE(log.Table(TableFormat::Csv).find(",\"'-50 pA\","), std::string::npos);
}

TEST(ResultsLog, ClockTimeIsLocalToTheSecond) {
    // Which date and hour time 0 falls on depends on the machine's time zone; west of UTC it is
    // still 1969. So only the length and the separators are checked: hyphens at 4 and 7, a space
    // at 10 and colons at 13 and 16.
    const std::string text = ClockTimeText(std::time_t{0});
    ASSERT_EQ(text.size(), 19u);
    EXPECT_EQ(text.substr(4, 1) + text.substr(7, 1) + text.substr(10, 1) + text.substr(13, 1) +
                  text.substr(16, 1),
              "-- ::");
}

} // namespace
} // namespace korvelin
