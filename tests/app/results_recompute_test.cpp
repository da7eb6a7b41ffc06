// The results log's provenance: each row names the options its mouse actions and dialogs
// stand for, and the saved log, with its settings folder, is computed again identical by the
// recompute that korvelin-batch --recompute runs.
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "app/command_table.h"
#include "app/results_window.h"
#include "app/window_fixture.h"
#include "files/cpt/experiment_file.h"
#include "run/recompute.h"
#include "run/table_settings.h"
#include "support/test_support.h"
#include "widgets/message_box.h"
#include "widgets/template_dialog.h"

namespace korvelin::test {
namespace {

// The trace starts at -0.04 for k = 0 and decays towards -0.08. A ripple of 0.002 with a period of
// about 19 samples keeps it from falling steadily. The highest sample picked below is 90, well
// short of the last one, 199.
std::vector<Sample> Relaxation() {
    std::vector<long double> potentials;
    for (int k = 0; k < 200; ++k) {
        potentials.push_back(-0.08L + 0.04L * std::exp(-k / 40.0L) + 0.002L * std::sin(k / 3.0L));
    }
    return SamplesOf(potentials);
}

std::string Cell(const ResultsLogRow& row, std::string_view column) {
    return ResultsLogCell(row, column);
}

void SaveLog(MainWindow& window, const std::filesystem::path& path) {
    // The answer is queued before the click because click() runs the connected slots before it
    // returns.
    ScriptedDialogs().QueueSave(FileDialogResult{true, path.string(), path.filename().string(),
                                                 path.parent_path().string(), 1});
    for (QPushButton* button : window.ResultsLogWindow().findChildren<QPushButton*>()) {
        // The caption must match exactly, mnemonic ampersand and ellipsis included. If it does
        // not, nothing is clicked and no failure is raised here; the caller only notices when it
        // looks for the saved files.
        if (button->text() == QString::fromUtf8("Save &as\u2026")) {
            button->click();
        }
    }
}

// The rows of the window's log hold `options`, and the log saved beside the test is computed
// again identical.
void ExpectLogComputedAgainIdentical(MainWindow& window, const std::filesystem::path& log,
                                     const std::vector<std::string>& options) {
    const std::vector<ResultsLogRow>& rows = window.Results().Rows();
    ASSERT_EQ(rows.size(), options.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(Cell(rows[i], "options"), options[i]) << i;
    }
    SaveLog(window, log);
    const RecomputeReport identical = RecomputeTable({log, std::nullopt, 2});
    EXPECT_EQ(identical.Differences, std::vector<std::string>());
    const std::string count = std::to_string(rows.size());
    EXPECT_EQ(identical.Summary, count + " rows: " + count + " identical");
    EXPECT_EQ(identical.Status, 0);
}

TEST_F(WindowTest, TheSavedLogNamesItsOptionsAndIsComputedAgainIdentical) {
    const auto window = ShowWindow();
    const std::filesystem::path recording = WriteRecording("cell.cpt", Relaxation());
    OpenThroughDialog(*window, recording);
    window->Doc().GraphSettings.ReferencePoints = 9; // as the Analysis dialog stores it
    window->Doc().GraphSettings.EvaluationOption = EvaluateAverages;
    // Each of the eight clicks adds one row, in order; the menu actions and the zoom drag add
    // none.
    Click(*window, PointPicking(*window, 40));
    Click(*window, PointPicking(*window, 60), Qt::ControlModifier);
    // The Ctrl+click's point serves as the first point of this pair, hence "--average 60 90" in
    // row index 2.
    Click(*window, PointPicking(*window, 90), Qt::ShiftModifier);
    window->MenuAction(CmFourierAnalysis)->trigger();
    Click(*window, PointPicking(*window, 20));
    Click(*window, PointPicking(*window, 60), Qt::ShiftModifier);
    Click(*window, PointPicking(*window, 80));
    // A zoom gives the texts other units: the ranges it leaves join the options.
    window->MenuAction(CmAverageValues)->trigger();
    // The rectangle spans samples 30 to 90, so 50 and 70, picked next, stay inside the zoomed time
    // range.
    RightDrag(*window, PointPicking(*window, 30) - QPoint(0, 100),
              PointPicking(*window, 90) + QPoint(0, 100));
    ASSERT_TRUE(window->Doc().Zoomed);
    Click(*window, PointPicking(*window, 50));
    Click(*window, PointPicking(*window, 70), Qt::ShiftModifier);

    const std::vector<ResultsLogRow>& rows = window->Results().Rows();
    ASSERT_EQ(rows.size(), 8u);
    const std::vector<std::string> options = {
        "--reference-points 9",
        "--reference-points 9 --evaluate 60",
        "--reference-points 9 --evaluate 60 --average 60 90",
        "--reference-points 9 --evaluate 60",
        "--reference-points 9 --evaluate 60 --fourier 20 60",
        "--reference-points 9 --evaluate 60",
    };
    for (const std::size_t zoomed : {6u, 7u}) {
        const std::string text = Cell(rows[zoomed], "options");
        EXPECT_TRUE(text.starts_with("--reference-points 9 --time-range ")) << text;
    }
    // The conductance run made at sample 60 before the zoom still counts for the rows after it.
    EXPECT_TRUE(Cell(rows[7], "options").ends_with(" --evaluate 60 --average 50 70"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i < options.size()) {
            EXPECT_EQ(Cell(rows[i], "options"), options[i]) << i;
        }
        EXPECT_EQ(Cell(rows[i], "recording_sha256").size(), 64u);
        // The change of evaluation mode and the zoom leave this hash alone, since the options
        // column carries them. One settings record therefore serves all eight rows.
        EXPECT_EQ(Cell(rows[i], "settings_sha256"), Cell(rows[0], "settings_sha256"));
    }

    const std::filesystem::path log = Directory() / "log.csv";
    SaveLog(*window, log);
    ASSERT_TRUE(std::filesystem::exists(SettingsRecordPath(log, Cell(rows[0], "settings_sha256"))));
    const RecomputeReport identical = RecomputeTable({log, std::nullopt, 2});
    EXPECT_EQ(identical.Differences, std::vector<std::string>());
    EXPECT_EQ(identical.Summary, "8 rows: 8 identical");
    EXPECT_EQ(identical.Status, 0);

    // Copied elsewhere with its recording, the log finds it under --base by its name.
    const std::filesystem::path elsewhere = Directory() / "elsewhere";
    std::filesystem::create_directories(elsewhere / "data");
    std::filesystem::copy(log, elsewhere / "log.csv");
    // The settings folder's path is derived from the log's, so it has to be copied to the place
    // that belongs to the new log.
    std::filesystem::copy(SettingsFolderOf(log), SettingsFolderOf(elsewhere / "log.csv"));
    // Moving the recording instead of copying it leaves nothing at the old path, so this run can
    // succeed only through the base folder.
    std::filesystem::rename(recording, elsewhere / "data" / recording.filename());
    const RecomputeReport moved = RecomputeTable({elsewhere / "log.csv", elsewhere / "data", 2});
    EXPECT_EQ(moved.Differences, std::vector<std::string>());
    EXPECT_EQ(moved.Status, 0);
    // The last run gets no base folder again, so the recording must be back in its first place.
    std::filesystem::rename(elsewhere / "data" / recording.filename(), recording);

    // The comparison is of the log's own cells: one changed by hand is named.
    std::vector<std::uint8_t> bytes = ReadFile(log);
    std::string text(bytes.begin(), bytes.end());
    const std::string average = Cell(rows[2], "average_text");
    // The text must occur in the file, or replace() throws on npos.
    text.replace(text.rfind(average), average.size(), "edited"); // its cell, after "shown"
    WriteFile("edited.csv", std::vector<std::uint8_t>(text.begin(), text.end()));
    std::filesystem::copy(SettingsFolderOf(log), SettingsFolderOf(Directory() / "edited.csv"));
    const RecomputeReport edited = RecomputeTable({Directory() / "edited.csv", std::nullopt, 1});
    ASSERT_EQ(edited.Differences.size(), 1u);
    // The report counts data rows from 1, so rows[2] appears as row 3.
    EXPECT_NE(edited.Differences[0].find("row 3 "), std::string::npos) << edited.Differences[0];
    EXPECT_NE(edited.Differences[0].find("average_text is \"edited\""), std::string::npos)
        << edited.Differences[0];
    EXPECT_EQ(edited.Status, 1);
}

// A current text of the recording's header that begins like a formula is outside text: the
// saved log guards it, and the log is computed again identical all the same.
TEST_F(WindowTest, TheSavedLogGuardsAHeadersTextAndIsComputedAgainIdentical) {
    const auto window = ShowWindow();
    ExperimentHeader header = ExperimentHeader::Defaults();
    header.TimeRangeText = Texts("0", "100 s");
    header.CurrentText.Set("-1 uA");
    OpenThroughDialog(*window, WriteFile("cell.cpt", EncodeExperimentFile(Relaxation(), header)));
    Click(*window, PointPicking(*window, 60), Qt::ControlModifier);
    ASSERT_EQ(Cell(window->Results().Rows().at(0), "current_text"), "-1 uA");

    const std::filesystem::path log = Directory() / "log.csv";
    SaveLog(*window, log);
    const std::vector<std::uint8_t> bytes = ReadFile(log);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(",\"'-1 uA\","), std::string::npos);
    const RecomputeReport identical = RecomputeTable({log, std::nullopt, 1});
    EXPECT_EQ(identical.Differences, std::vector<std::string>());
    EXPECT_EQ(identical.Status, 0);
}

// Rows of ABF sweeps begin with what was read of the file as korvelin-batch writes it: the
// channel where the window's differs from korvelin-batch's, the sweep, and the current where
// the user gave it (the protocol's is taken again by itself).
TEST_F(WindowTest, TheSavedLogOfAbfSweepsIsComputedAgainIdentical) {
    const std::filesystem::path abf = std::filesystem::path(KORVELIN_FIXTURES) / "abf";
    const auto window = ShowWindow();
    OpenThroughDialog(*window, abf / "2020_03_02_0000.abf");
    Click(*window, PointPicking(*window, 2000), Qt::ControlModifier);
    const Document& doc = window->Doc();
    const QPoint early(doc.PlotRect.Left + 2, (doc.PlotRect.Top + doc.PlotRect.Bottom) / 2);
    WhenDialogOpens([](TemplateDialog& dialog) {
        TypeInto(dialog, 101, "-20 pA");
        PressButton(dialog, 1);
    });
    Click(*window, early, Qt::ControlModifier);
    const long long given = doc.AnalysisPickIndex;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    Click(*window, early, Qt::ControlModifier);
    const long long next = doc.AnalysisPickIndex;
    // The window shows VmRK in mV; korvelin-batch takes the stimulus channel in V by itself.
    OpenThroughDialog(*window, abf / "File_axon_3.abf");
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    WhenDialogOpens([](TemplateDialog& dialog) {
        TypeInto(dialog, 101, "1 nA");
        PressButton(dialog, 1);
    });
    Click(*window, early, Qt::ControlModifier);

    ExpectLogComputedAgainIdentical(
        *window, Directory() / "log.csv",
        {"--sweep 1 --evaluate 2000",
         "--sweep 1 --current '-20 pA' --evaluate " + std::to_string(given),
         "--sweep 2 --current '-20 pA' --evaluate " + std::to_string(next),
         "--channel VmRK --sweep 2 --current '1 nA' --evaluate " +
             std::to_string(doc.AnalysisPickIndex)});
    MessageBoxLog::Taken();
}

// Rows of NWB sweeps name the sweep as korvelin-batch counts the file's series, whatever
// electrode the window shows, and the current where the user gave it for a series without
// its own; the bias current of the others is the file's.
TEST_F(WindowTest, TheSavedLogOfNwbSweepsIsComputedAgainIdentical) {
    const auto window = ShowWindow();
    OpenThroughDialog(*window, WriteNwbRecording("cell.nwb", {Relaxation(), Relaxation()}));
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    Click(*window, PointPicking(*window, 60), Qt::ControlModifier);
    Click(*window, PointPicking(*window, 90), Qt::ShiftModifier);

    const auto volts = [](long double shift) {
        std::vector<double> values;
        for (const Sample& sample : Relaxation()) {
            values.push_back(static_cast<double>(Extended(sample.Potential) + shift));
        }
        return values;
    };
    OpenThroughDialog(*window,
                      WriteForeignNwb("dual.nwb", {NwbSeriesOf("a1", 1, "e1", volts(0), -5e-11),
                                                   NwbSeriesOf("b1", 1, "e2", volts(0.001L)),
                                                   NwbSeriesOf("a2", 2, "e1", volts(0.002L), 1e-10),
                                                   NwbSeriesOf("b2", 2, "e2", volts(0.003L))}));
    WhenDialogOpens([](TemplateDialog& dialog) {
        dialog.SetControlText(102, "e2");
        TypeInto(dialog, 101, "2");
        PressButton(dialog, 1);
    });
    window->Dispatch(CommandSource::Command, CmSweepChannel);
    WhenDialogOpens([](TemplateDialog& dialog) {
        TypeInto(dialog, 101, "-20 pA");
        PressButton(dialog, 1);
    });
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Click(*window, PointPicking(*window, 50), Qt::ControlModifier);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Home);
    Click(*window, PointPicking(*window, 40), Qt::ControlModifier);
    Click(*window, PointPicking(*window, 70));

    ExpectLogComputedAgainIdentical(
        *window, Directory() / "log.csv",
        {"--sweep 2 --evaluate 60", "--sweep 2 --evaluate 60 --average 60 90",
         "--sweep 4 --current '-20 pA' --evaluate 50", "--sweep 2 --current '-20 pA' --evaluate 40",
         "--sweep 2 --current '-20 pA' --evaluate 40"});
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
}

} // namespace
} // namespace korvelin::test
