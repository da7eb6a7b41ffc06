// The run of one recording and of many, in-process: what each comes to (row, printed text,
// outputs as bytes) before anything is written, and the rows of many in input order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "interaction/picking.h"
#include "results/table_text.h"
#include "run/many_runs.h"
#include "run/recording_run.h"
#include "run_fixtures.h"
#include "support/kit.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

using testing::Vector;

// The options of the rise_mv vector, exported into `folder`.
RunOptions RiseOptions(const fs::path& folder, const std::string& dataFile) {
    RunOptions options = testing::RiseEvaluation(dataFile);
    options.Fourier = TextPair{"73", "133"};
    options.Export = (folder / "rise_mv.txt").string();
    return options;
}

TEST(RunRecording, GivesTheVectorsPrintedTextAndExportAsBytesAndWritesOnlyWhenDelivered) {
    const testing::TempDir dir;
    RecordingOutcome outcome =
        RunRecording(RiseOptions(dir.path(), Vector("rise_mv.cpt").string()), nullptr, {});
    ASSERT_EQ(outcome.Status, ExitOk) << outcome.Message;
    EXPECT_TRUE(outcome.Notes.empty());
    EXPECT_EQ(outcome.Printed, testing::ReadAll(Vector("rise_mv.out")));
    ASSERT_EQ(outcome.Outputs.size(), 1u);
    EXPECT_EQ(outcome.Outputs[0].Target, dir / "rise_mv.txt");
    EXPECT_EQ(outcome.Outputs[0].Bytes, testing::ReadAll(Vector("rise_mv.txt")));
    EXPECT_EQ(
        outcome.FourierValues.size() + 1,
        static_cast<std::size_t>(std::count(outcome.Printed.begin(), outcome.Printed.end(), '\n')));

    const ResultRow row = RowOf("rise_mv.cpt", outcome);
    EXPECT_EQ(row.Status, "ok");
    EXPECT_EQ(row.EvaluateIndex, 60);
    EXPECT_EQ(row.AverageFromIndex, 199); // as picked: the click, then the Shift+click
    EXPECT_EQ(row.AverageToIndex, 106);
    EXPECT_EQ(row.AverageText + "\n", outcome.Printed.substr(0, outcome.Printed.find('\n') + 1));
    EXPECT_EQ(row.FourierN, static_cast<long long>(outcome.FourierConductances.size()));
    EXPECT_EQ(row.RecordingSha256, Sha256Hex(testing::ReadAll(Vector("rise_mv.cpt"))));

    EXPECT_FALSE(fs::exists(dir / "rise_mv.txt")) << "the run itself writes nothing";
    std::ostringstream out;
    DeliverOutcome(outcome, out);
    EXPECT_EQ(outcome.Status, ExitOk) << outcome.Message;
    EXPECT_EQ(out.str(), outcome.Printed);
    EXPECT_EQ(testing::ReadAll(dir / "rise_mv.txt"), testing::ReadAll(Vector("rise_mv.txt")));
}

// A run that fails has its status and message, no outputs, and a failed row with the message.
TEST(RunRecording, AFailedRunHasItsStatusAndMessageAndNoOutputs) {
    const testing::TempDir dir;
    testing::WriteAll(dir / "cut.cpt", testing::ReadAll(Vector("rise_mv.cpt")).substr(0, 300));
    const struct {
        const char* Name;
        std::string DataFile;
        std::string Evaluate;
        int Status;
        std::string MessageHolds;
    } cases[] = {
        {"missing", (dir / "absent.cpt").string(), "60", ExitFile, "absent.cpt"},
        {"damaged", (dir / "cut.cpt").string(), "60", ExitFile, "cut.cpt"},
        {"sample outside", Vector("rise_mv.cpt").string(), "100000", ExitRefused, "100000"},
        {"a time without a unit", Vector("rise_mv.cpt").string(), "1.5", ExitRefused,
         "--evaluate: invalid sample index \"1.5\""},
        {"a time without samples", Vector("header_only.cpt").string(), "1 s", ExitRefused,
         "--evaluate: time \"1 s\" is outside the samples: the file holds none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        RunOptions options = RiseOptions(dir.path(), c.DataFile);
        options.Evaluate = c.Evaluate;
        const RecordingOutcome outcome = RunRecording(options, nullptr, {});
        EXPECT_EQ(outcome.Status, c.Status);
        EXPECT_NE(outcome.Message.find(c.MessageHolds), std::string::npos) << outcome.Message;
        EXPECT_TRUE(outcome.Outputs.empty());
        const ResultRow row = RowOf(c.DataFile, outcome);
        EXPECT_EQ(row.Status, "failed");
        EXPECT_NE(row.Message.find(outcome.Message), std::string::npos) << row.Message;
        EXPECT_FALSE(row.EvaluateIndex.has_value());
    }
    EXPECT_FALSE(fs::exists(dir / "rise_mv.txt"));
}

// The text of a time in seconds with every digit a Real needs to be read back as itself.
std::string SecondsText(Extended seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg s", seconds);
    return text;
}

// A point given as a time takes the sample that a click at that time picks: a click at the
// frame's left edge of a time axis that begins at that time. On every vector with two
// samples or more, the times are each sample's own, the midpoints of neighbours (ties where
// a Real holds the midpoint exactly), and times before the first and after the last sample,
// which pick the first and the last. The run also reads other units of time.
TEST(RunRecording, APointGivenAsATimeTakesTheSampleAClickAtThatTimePicks) {
    int vectors = 0;
    for (const fs::directory_entry& file : fs::directory_iterator(Vector(""))) {
        if (file.path().extension() != ".cpt") {
            continue;
        }
        SCOPED_TRACE(file.path().filename().string());
        RunOptions read;
        read.NoSettings = true;
        read.DataFile = file.path().string();
        RunContext keep;
        keep.KeepDocument = true;
        const RecordingOutcome opened = RunRecording(read, nullptr, keep);
        ASSERT_EQ(opened.Status, ExitOk) << opened.Message;
        Document doc;
        static_cast<Measurement&>(doc) = *opened.Evaluated;
        const int count = static_cast<int>(doc.Samples.size());
        if (count < 2) {
            continue;
        }
        ++vectors;
        const auto timeOf = [&](int i) { return Extended(doc.Samples[std::size_t(i)].Time); };
        const Extended span = timeOf(count - 1) - timeOf(0);
        std::vector<Extended> times = {timeOf(0) - span, timeOf(0) - 1e-9L,
                                       timeOf(count - 1) + 1e-9L, timeOf(count - 1) + span};
        for (int i = 0; i < count; i += std::max(1, count / 40)) {
            times.push_back(timeOf(i));
            if (i + 1 < count) {
                times.push_back((timeOf(i) + timeOf(i + 1)) / 2);
            }
        }
        doc.PlotRect = PlotRectangle{70, 70, 770, 470};
        for (const Extended time : times) {
            doc.TimeRange.Min = Real::Make(time);
            doc.TimeRange.Max = Real::Make(time + span);
            const int click = PickSample(doc, doc.PlotRect.Left);
            RunOptions options = read;
            options.Average = TextPair{SecondsText(time), click == 0 ? "1" : "0"};
            const RecordingOutcome outcome = RunRecording(options, nullptr, {});
            ASSERT_EQ(outcome.Status, ExitOk) << outcome.Message;
            EXPECT_EQ(RowOf("", outcome).AverageFromIndex, click) << options.Average->first;
            if (time < timeOf(0) || time > timeOf(count - 1)) {
                EXPECT_EQ(click, time < timeOf(0) ? 0 : count - 1);
            }
        }
    }
    EXPECT_GE(vectors, 10);

    // Samples 0.01 s apart from 0: the same instant in any unit, and the ends. The Fourier
    // values of times are those of the samples they pick.
    RunOptions options = testing::RiseEvaluation(Vector("rise_mv.cpt").string());
    options.Fourier = TextPair{"73", "133"};
    const RecordingOutcome byNumber = RunRecording(options, nullptr, {});
    options.Evaluate = "0.6 s";
    options.Fourier = TextPair{"730 ms", "0.0222 min"};
    const RecordingOutcome byTime = RunRecording(options, nullptr, {});
    EXPECT_EQ(RowOf("", byTime).EvaluateIndex, 60);
    EXPECT_EQ(byTime.FourierValues, byNumber.FourierValues);
    for (const auto& [time, sample] : std::vector<std::pair<std::string, int>>{{"600 ms", 60},
                                                                               {"0.6s", 60},
                                                                               {"600000 us", 60},
                                                                               {"0.01 min", 60},
                                                                               {"-2 h", 0},
                                                                               {"2 h", 199},
                                                                               {"1.98 s", 198},
                                                                               {"1.99 s", 199}}) {
        options.Average = TextPair{time, "100"};
        const ResultRow row = RowOf("", RunRecording(options, nullptr, {}));
        EXPECT_EQ(row.Status, "ok") << time << ": " << row.Message;
        EXPECT_EQ(row.AverageFromIndex, sample) << time;
    }
}

// The cells of a run over many's rows, below the table's header.
TableCells CellsOf(const std::vector<std::string>& rows) {
    std::string text = ResultTableHeader(TableFormat::Csv);
    for (const std::string& row : rows) {
        text += row;
    }
    TableCells cells;
    std::string error;
    EXPECT_TRUE(ReadTableText(text, TableFormat::Csv, cells, error)) << error;
    return cells;
}

std::string CellOf(const TableCells& cells, std::size_t row, const std::string& column) {
    const std::vector<std::string>& header = cells.at(0);
    const auto at = std::find(header.begin(), header.end(), column);
    EXPECT_NE(at, header.end()) << column;
    return cells.at(row).at(static_cast<std::size_t>(at - header.begin()));
}

// Recordings given one by one keep their order, whatever order their workers end in; a
// recording that fails gets its failed row in its place, and the others their outputs.
TEST(RunRecordings, GivesTheRowsInInputOrderWithAFailedRecordingsRowInItsPlace) {
    const testing::TempDir dir;
    const std::string rise = testing::ReadAll(Vector("rise_mv.cpt"));
    testing::WriteAll(dir / "c.cpt", rise);
    testing::WriteAll(dir / "b.cpt", rise.substr(0, 300));
    testing::WriteAll(dir / "a.cpt", rise);
    fs::create_directory(dir / "out");
    RunOptions options = RiseOptions(dir.path(), "");
    options.Export = (dir / "out" / "{name}.txt").string();
    ManyRecordings many;
    std::string error;
    ASSERT_EQ(PrepareRunOverMany(
                  options,
                  {(dir / "c.cpt").string(), (dir / "b.cpt").string(), (dir / "a.cpt").string()},
                  {}, std::nullopt, many, error),
              ExitOk)
        << error;
    ManyRunsSetup setup;
    setup.Jobs = 3;
    std::vector<std::string> rows;
    EXPECT_FALSE(RunRecordings(options, many, setup, rows));

    const TableCells cells = CellsOf(rows);
    ASSERT_EQ(cells.size(), 4u);
    const std::string names[] = {"c.cpt", "b.cpt", "a.cpt"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fs::path(CellOf(cells, i + 1, "file")).filename(), names[i]);
    }
    EXPECT_EQ(CellOf(cells, 1, "status"), "ok");
    EXPECT_EQ(CellOf(cells, 2, "status"), "failed");
    EXPECT_NE(CellOf(cells, 2, "message").find("b.cpt"), std::string::npos);
    EXPECT_EQ(CellOf(cells, 2, "evaluate_index"), "");
    EXPECT_EQ(CellOf(cells, 3, "status"), "ok");
    for (std::size_t column = 2; column < cells[0].size(); ++column) {
        EXPECT_EQ(cells[1][column], cells[3][column]) << cells[0][column];
    }
    EXPECT_EQ(testing::ReadAll(dir / "out" / "a.txt"), testing::ReadAll(Vector("rise_mv.txt")));
    EXPECT_EQ(testing::ReadAll(dir / "out" / "c.txt"), testing::ReadAll(Vector("rise_mv.txt")));
    EXPECT_FALSE(fs::exists(dir / "out" / "b.txt"));
}

} // namespace
} // namespace korvelin
