// ABF recordings in the window: opened at sweep 1 of the potential channel through the open
// dialog, a drop and the command line; the sweep keys; a file without a potential channel.
#include <QAction>
#include <QTest>

#include "app/application.h"
#include "app/window_fixture.h"
#include "support/test_support.h"
#include "widgets/message_box.h"
#include "widgets/template_dialog.h"

namespace korvelin::test {
namespace {

const std::filesystem::path AbfDir = std::filesystem::path(KORVELIN_FIXTURES) / "abf";

std::string Caption(const MainWindow& window) {
    return window.windowTitle().toStdString();
}

TEST_F(WindowTest, OpenShowsSweepOneOfTheFirstChannelInMillivolts) {
    const auto window = ShowWindow();
    OpenThroughDialog(*window, AbfDir / "File_axon_3.abf");
    const FileDialogRequest& asked = ScriptedDialogs().OpenRequests().back();
    EXPECT_EQ(asked.FilterDescription, "Experiment data (*.cpt)");
    EXPECT_EQ(asked.MoreFilters, (std::vector<FileFilter>{{"ABF recording (*.abf)", "*.abf"},
                                                          {"NWB file (*.nwb)", "*.nwb"},
                                                          {"All recordings (*.cpt; *.abf; *.nwb)",
                                                           "*.cpt;*.abf;*.nwb"}}));
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
    // VmRK in mV, not the stimulus channel stim in V that comes first.
    EXPECT_EQ(Caption(*window), "Korvelin - [File_axon_3.abf, sweep 1 of 5, VmRK]");
    const Document& doc = window->Doc();
    ASSERT_EQ(doc.Samples.size(), 20644u);
    EXPECT_NEAR(static_cast<double>(doc.Samples[2].Potential), -0.054875, 1e-12);
    EXPECT_EQ(doc.FileTitle.View(), "File_axon_3.abf");
    EXPECT_TRUE(doc.ExportNamePending);
}

TEST_F(WindowTest, SweepKeysMoveThroughTheSweepsAndKeepTheAxisRanges) {
    const auto window = ShowWindow();
    OpenThroughDialog(*window, AbfDir / "171116sh_0016.abf");
    Document& doc = window->Doc();
    doc.TimeRangeText() = Texts("0.1 s", "0.4 s");
    doc.ParseAllRanges();
    const AxisRange time = doc.TimeRange;
    const Real first = doc.Samples[0].Potential;
    struct Step {
        Qt::Key Key;
        int Sweep;
    };
    const Step steps[] = {{Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3},  {Qt::Key_PageUp, 2},
                          {Qt::Key_End, 11},     {Qt::Key_PageDown, 11}, {Qt::Key_Home, 1},
                          {Qt::Key_PageUp, 1}};
    for (const Step& step : steps) {
        QTest::keyClick(window.get(), step.Key);
        EXPECT_EQ(Caption(*window), "Korvelin - [171116sh_0016.abf, sweep " +
                                        std::to_string(step.Sweep) + " of 11, IN 0]");
        EXPECT_EQ(doc.TimeRangeText(), Texts("0.1 s", "0.4 s")) << step.Sweep;
        EXPECT_EQ(doc.TimeRange.Min, time.Min);
        EXPECT_EQ(doc.TimeRange.Max, time.Max);
        EXPECT_EQ(doc.Samples.size(), 20000u);
        EXPECT_EQ(doc.Samples[0].Potential == first, step.Sweep == 1) << step.Sweep;
    }
    EXPECT_TRUE(MessageBoxLog::Taken().empty());

    // Save proposes the sweep's own name, and writes the sweep shown.
    const std::filesystem::path exported = Directory() / "chosen.txt";
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    ScriptedDialogs().QueueSave(
        FileDialogResult{true, exported.string(), "chosen.txt", Directory().string(), 1});
    window->Dispatch(CommandSource::Command, CmSave);
    EXPECT_EQ(ScriptedDialogs().SaveRequests().back().InitialName, "171116sh_0016-s03.txt");
    EXPECT_GT(ReadFile(exported).size(), 20000u * 10);
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
}

// The message names the channels with their units; the recording, caption and name shown
// before stay.
TEST_F(WindowTest, AFileWithoutAPotentialChannelLeavesTheWindowAsItWas) {
    const auto window = ShowWindow();
    OpenThroughDialog(*window, WriteRecording("good.cpt", SamplesOf({0.1L, 0.2L, 0.3L})));
    OpenThroughDialog(*window, AbfDir / "18807005.abf");
    const std::vector<ShownMessage> shown = MessageBoxLog::Taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].Text.find("18807005.abf"), std::string::npos);
    EXPECT_NE(shown[0].Text.find("IN 0 (pA)"), std::string::npos) << shown[0].Text;
    EXPECT_EQ(Caption(*window), "Korvelin - [good.cpt]");
    EXPECT_EQ(window->Doc().Samples.size(), 3u);
    EXPECT_EQ(window->Doc().FileTitle.View(), "good.cpt");
    // The sweep keys belong to an ABF recording only.
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    EXPECT_EQ(Caption(*window), "Korvelin - [good.cpt]");
}

// Sample 2000 of sweep 1 lies in a step of the protocol, the plot's first columns before its
// epochs. The current given there serves the file's other sweeps, and the log says where each came
// from.
TEST_F(WindowTest, ACtrlClickTakesTheProtocolsCurrentOrAsksForOne) {
    const auto window = ShowWindow();
    OpenThroughDialog(*window, AbfDir / "2020_03_02_0000.abf");
    Document& doc = window->Doc();
    Click(*window, PointPicking(*window, 2000), Qt::ControlModifier);
    EXPECT_EQ(doc.AnalysisPickIndex, 2000);
    EXPECT_EQ(doc.Header.CurrentText.View(), "-200 pA");
    const QPoint early(doc.PlotRect.Left + 2, (doc.PlotRect.Top + doc.PlotRect.Bottom) / 2);

    // Cancel: nothing is evaluated.
    std::string reason;
    WhenDialogOpens([&reason](TemplateDialog& dialog) {
        reason = dialog.ControlText(100);
        PressButton(dialog, 2);
    });
    Click(*window, early, Qt::ControlModifier);
    EXPECT_NE(reason.find("no epoch"), std::string::npos) << reason;
    EXPECT_EQ(doc.AnalysisPickIndex, 2000);

    // A text that is no current is said in the dialog again.
    WhenDialogOpens([](TemplateDialog& dialog) {
        TypeInto(dialog, 101, "fifty");
        PressButton(dialog, 1);
    });
    WhenDialogOpens([&reason](TemplateDialog& dialog) {
        reason = dialog.ControlText(100);
        TypeInto(dialog, 101, "-20 pA");
        PressButton(dialog, 1);
    });
    Click(*window, early, Qt::ControlModifier);
    EXPECT_NE(reason.find("fifty"), std::string::npos) << reason;
    EXPECT_LT(doc.AnalysisPickIndex, 100);
    EXPECT_EQ(doc.Header.CurrentText.View(), "-20 pA");

    // The closed dialog may have taken the activation.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    Click(*window, early, Qt::ControlModifier);
    EXPECT_EQ(doc.Header.CurrentText.View(), "-20 pA");

    struct Logged {
        long long Sweep;
        std::string Source;
    };
    const std::vector<Logged> expected{{1, "protocol"}, {1, "option"}, {2, "option"}};
    const std::vector<ResultsLogRow>& rows = window->Results().Rows();
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].Sweep, expected[k].Sweep) << k;
        EXPECT_EQ(rows[k].Channel, "Potential") << k;
        EXPECT_EQ(rows[k].CurrentSource, expected[k].Source) << k;
    }
    MessageBoxLog::Taken();
}

// The Range menu's item (key W) chooses the sweep and the channel among those in a unit of
// potential; a sweep out of range is said and asked again; without an ABF or NWB file the item is
// greyed and its key refuses.
TEST_F(WindowTest, TheSweepAndChannelDialogChoosesAmongThePotentialChannels) {
    const auto window = ShowWindow();
    QAction* item = window->MenuAction(CmSweepChannel);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut().toString().toStdString(), "W");
    EXPECT_FALSE(item->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_W);
    const std::vector<ShownMessage> refused = MessageBoxLog::Taken();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].Text, "The sweep and the channel are chosen in an ABF recording or an "
                               "NWB file; none is shown.");

    OpenThroughDialog(*window, AbfDir / "File_axon_3.abf");
    EXPECT_TRUE(item->isEnabled());
    std::vector<std::string> listed;
    std::string shownSweep;
    WhenDialogOpens([&](TemplateDialog& dialog) {
        listed = ListItems(dialog, 102);
        shownSweep = dialog.ControlText(101);
        EXPECT_EQ(dialog.ControlText(102), "VmRK (mV)");
        EXPECT_EQ(dialog.ControlText(103), "of 5");
        TypeInto(dialog, 101, "6");
        dialog.SetControlText(102, "stim (V)");
        PressButton(dialog, 1);
    });
    WhenDialogOpens([](TemplateDialog& dialog) {
        EXPECT_EQ(dialog.ControlText(101), "6");
        EXPECT_EQ(dialog.ControlText(102), "stim (V)");
        TypeInto(dialog, 101, "3");
        PressButton(dialog, 1);
    });
    QTest::keyClick(window.get(), Qt::Key_W);
    EXPECT_EQ(shownSweep, "1");
    EXPECT_EQ(listed, (std::vector<std::string>{"stim (V)", "VmRK (mV)"}));
    const std::vector<ShownMessage> said = MessageBoxLog::Taken();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].Text.find("from 1 to 5"), std::string::npos) << said[0].Text;
    EXPECT_EQ(Caption(*window), "Korvelin - [File_axon_3.abf, sweep 3 of 5, stim]");

    // Cancel keeps what is shown; the sweep keys then go on from the sweep chosen.
    WhenDialogOpens([](TemplateDialog& dialog) {
        TypeInto(dialog, 101, "1");
        PressButton(dialog, 2);
    });
    window->Dispatch(CommandSource::Command, CmSweepChannel);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    EXPECT_EQ(Caption(*window), "Korvelin - [File_axon_3.abf, sweep 4 of 5, stim]");

    OpenThroughDialog(*window, WriteRecording("plain.cpt", SamplesOf({0.1L, 0.2L})));
    EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
}

TEST_F(WindowTest, TheCommandLineOpensAnAbfRecording) {
    std::string program = "korvelin";
    std::string file = (AbfDir / "File_axon_5.abf").string();
    char* argv[] = {program.data(), file.data(), nullptr};
    std::unique_ptr<MainWindow> window(StartMainWindow(2, argv));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    ProcessEvents();
    EXPECT_EQ(Caption(*window), "Korvelin - [File_axon_5.abf, sweep 1 of 9, _Ipatch]");
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
}

} // namespace
} // namespace korvelin::test
