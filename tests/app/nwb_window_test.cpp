// NWB files in the window: opened at the first sweep of the first electrode, the sweep keys
// and the chooser over each electrode's own sweeps, the measuring current from bias_current
// or asked for, files that are no NWB files, and a file changed after it was opened.
#include <QAction>
#include <QTest>
#include <cmath>
#include <sys/stat.h>

#include "app/window_fixture.h"
#include "files/nwb/hdf5_image_writer.h"
#include "run/provenance.h"
#include "support/test_support.h"
#include "widgets/message_box.h"
#include "widgets/template_dialog.h"

namespace korvelin::test {
namespace {

std::string Caption(const MainWindow& window) {
    return window.windowTitle().toStdString();
}

// 200 samples of a relaxation, sweep by sweep a little lower.
std::vector<long double> Relaxation(int sweep) {
    std::vector<long double> potentials;
    for (int k = 0; k < 200; ++k) {
        potentials.push_back(-0.08L - 0.001L * sweep + 0.04L * std::exp(-k / 40.0L) +
                             0.002L * std::sin(k / 3.0L));
    }
    return potentials;
}

std::vector<double> Volts(int sweep) {
    const std::vector<long double> potentials = Relaxation(sweep);
    return std::vector<double>(potentials.begin(), potentials.end());
}

// Series on two electrodes, as a dual recording orders them: e1 has sweeps 1, 2 and 3, with its
// bias current; e2 has sweeps 1 and 2, without one.
std::vector<ForeignNwbSeries> TwoElectrodes() {
    return {NwbSeriesOf("a1", 1, "e1", Volts(1), -5e-11), NwbSeriesOf("b1", 1, "e2", Volts(2)),
            NwbSeriesOf("a2", 2, "e1", Volts(3), -5e-11), NwbSeriesOf("b2", 2, "e2", Volts(4)),
            NwbSeriesOf("a3", 3, "e1", Volts(5), -5e-11)};
}

// The times and potentials of `samples`, for comparing recordings.
std::vector<std::pair<Real, Real>> Values(const std::vector<Sample>& samples) {
    std::vector<std::pair<Real, Real>> values;
    for (const Sample& sample : samples) {
        values.emplace_back(sample.Time, sample.Potential);
    }
    return values;
}

void Activate(MainWindow& window) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST_F(WindowTest, AnNwbFileOpensAtItsFirstSweepAndTheKeysMoveThroughItsSeries) {
    const auto window = ShowWindow();
    const std::vector<std::vector<Sample>> sweeps{
        SamplesOf(Relaxation(1)), SamplesOf(Relaxation(2)), SamplesOf(Relaxation(3))};
    OpenThroughDialog(*window, WriteNwbRecording("cell.nwb", sweeps, "-50 pA"));
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
    EXPECT_EQ(Caption(*window), "Korvelin - [cell.nwb, sweep 1 of 3, electrode]");
    Document& doc = window->Doc();
    EXPECT_EQ(Values(doc.Samples), Values(sweeps[0]));
    EXPECT_EQ(doc.FileTitle.View(), "cell.nwb");
    EXPECT_EQ(doc.Header.CurrentText.View(), "-50 pA");
    EXPECT_TRUE(doc.ExportNamePending);
    EXPECT_TRUE(window->MenuAction(CmSweepChannel)->isEnabled());

    doc.TimeRangeText() = Texts("10 s", "150 s");
    doc.ParseAllRanges();
    struct Step {
        Qt::Key Key;
        int Sweep;
    };
    const Step steps[] = {{Qt::Key_PageDown, 2}, {Qt::Key_End, 3},    {Qt::Key_PageDown, 3},
                          {Qt::Key_Home, 1},     {Qt::Key_PageUp, 1}, {Qt::Key_PageDown, 2}};
    for (const Step& step : steps) {
        QTest::keyClick(window.get(), step.Key);
        EXPECT_EQ(Caption(*window), "Korvelin - [cell.nwb, sweep " + std::to_string(step.Sweep) +
                                        " of 3, electrode]");
        EXPECT_EQ(Values(doc.Samples), Values(sweeps[step.Sweep - 1])) << step.Sweep;
        EXPECT_EQ(doc.TimeRangeText(), Texts("10 s", "150 s")) << step.Sweep;
    }

    ScriptedDialogs().QueueSave(FileDialogResult{false, "", "", Directory().string(), 1});
    window->Dispatch(CommandSource::Command, CmSave);
    EXPECT_EQ(ScriptedDialogs().SaveRequests().back().InitialName, "cell-s02.txt");

    // One electrode: the chooser lists it alone.
    std::vector<std::string> listed;
    WhenDialogOpens([&](TemplateDialog& dialog) {
        listed = ListItems(dialog, 102);
        EXPECT_EQ(dialog.ControlText(101), "2");
        EXPECT_EQ(dialog.ControlText(103), "of 3");
        TypeInto(dialog, 101, "3");
        PressButton(dialog, 1);
    });
    window->Dispatch(CommandSource::Command, CmSweepChannel);
    EXPECT_EQ(listed, std::vector<std::string>{"electrode"});
    EXPECT_EQ(Caption(*window), "Korvelin - [cell.nwb, sweep 3 of 3, electrode]");
    EXPECT_TRUE(MessageBoxLog::Taken().empty());

    // A Ctrl+click takes the series' bias current, as the file holds it.
    Activate(*window);
    Click(*window, PointPicking(*window, 60), Qt::ControlModifier);
    EXPECT_EQ(doc.AnalysisPickIndex, 60);
    ASSERT_EQ(window->Results().Rows().size(), 1u);
    const ResultsLogRow& row = window->Results().Rows()[0];
    EXPECT_EQ(row.Sweep, 3);
    EXPECT_EQ(row.Channel, "electrode");
    EXPECT_EQ(row.CurrentSource, "file");
    EXPECT_EQ(row.CurrentText, "-50 pA");
}

// Each electrode has its own sweeps: the keys stay on the electrode shown, and the chooser
// counts the sweeps of the electrode chosen. The log names each sweep as korvelin-batch counts
// the file's series. A sweep without a bias current asks for the current once; the answer
// serves the file's other sweeps without one, never those with their own.
TEST_F(WindowTest, TheChooserOffersEachElectrodeWithItsOwnSweeps) {
    const auto window = ShowWindow();
    OpenThroughDialog(*window, WriteForeignNwb("dual.nwb", TwoElectrodes()));
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
    EXPECT_EQ(Caption(*window), "Korvelin - [dual.nwb, sweep 1 of 3, e1]");
    Document& doc = window->Doc();
    EXPECT_NEAR(static_cast<double>(doc.Samples[0].Potential), Volts(1)[0], 1e-9);
    EXPECT_NEAR(static_cast<double>(doc.Samples[1].Time), 0.001, 1e-12);
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    EXPECT_EQ(Caption(*window), "Korvelin - [dual.nwb, sweep 2 of 3, e1]");
    EXPECT_NEAR(static_cast<double>(doc.Samples[0].Potential), Volts(3)[0], 1e-9);

    std::vector<std::string> listed;
    WhenDialogOpens([&](TemplateDialog& dialog) {
        listed = ListItems(dialog, 102);
        dialog.SetControlText(102, "e2");
        TypeInto(dialog, 101, "3");
        PressButton(dialog, 1);
    });
    WhenDialogOpens([](TemplateDialog& dialog) {
        TypeInto(dialog, 101, "2");
        PressButton(dialog, 1);
    });
    window->Dispatch(CommandSource::Command, CmSweepChannel);
    EXPECT_EQ(listed, (std::vector<std::string>{"e1", "e2"}));
    const std::vector<ShownMessage> said = MessageBoxLog::Taken();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].Text.find("from 1 to 2"), std::string::npos) << said[0].Text;
    EXPECT_EQ(Caption(*window), "Korvelin - [dual.nwb, sweep 2 of 2, e2]");
    EXPECT_NEAR(static_cast<double>(doc.Samples[0].Potential), Volts(4)[0], 1e-9);

    std::string reason;
    WhenDialogOpens([&reason](TemplateDialog& dialog) {
        reason = dialog.ControlText(100);
        TypeInto(dialog, 101, "-20 pA");
        PressButton(dialog, 1);
    });
    Activate(*window);
    Click(*window, PointPicking(*window, 60), Qt::ControlModifier);
    EXPECT_EQ(reason, "dual.nwb gives no measuring current for this sweep: /acquisition/b2 has "
                      "no bias_current.");
    EXPECT_EQ(doc.Header.CurrentText.View(), "-20 pA");
    Activate(*window);
    QTest::keyClick(window.get(), Qt::Key_Home);
    EXPECT_EQ(Caption(*window), "Korvelin - [dual.nwb, sweep 1 of 2, e2]");
    Click(*window, PointPicking(*window, 60), Qt::ControlModifier);
    EXPECT_EQ(doc.Header.CurrentText.View(), "-20 pA");
    WhenDialogOpens([](TemplateDialog& dialog) {
        dialog.SetControlText(102, "e1");
        TypeInto(dialog, 101, "3");
        PressButton(dialog, 1);
    });
    window->Dispatch(CommandSource::Command, CmSweepChannel);
    Activate(*window);
    Click(*window, PointPicking(*window, 60), Qt::ControlModifier);
    EXPECT_EQ(doc.Header.CurrentText.View(), "-5e-11 A");

    struct Logged {
        long long Sweep;
        std::string Channel;
        std::string Source;
    };
    const std::vector<Logged> expected{{4, "e2", "option"}, {2, "e2", "option"}, {5, "e1", "file"}};
    const std::vector<ResultsLogRow>& rows = window->Results().Rows();
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].Sweep, expected[k].Sweep) << k;
        EXPECT_EQ(rows[k].Channel, expected[k].Channel) << k;
        EXPECT_EQ(rows[k].CurrentSource, expected[k].Source) << k;
    }
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
}

// The file is read whole when it is opened: a sweep shown later, and the hash of every row,
// are of the bytes read then.
TEST_F(WindowTest, AnNwbFileChangedAfterItWasOpenedShowsWhatWasRead) {
    const auto window = ShowWindow();
    const std::vector<std::vector<Sample>> sweeps{SamplesOf(Relaxation(1)),
                                                  SamplesOf(Relaxation(2))};
    const std::filesystem::path file = WriteNwbRecording("cell.nwb", sweeps);
    const std::vector<std::uint8_t> read = ReadFile(file);
    OpenThroughDialog(*window, file);
    WriteNwbRecording("cell.nwb", {SamplesOf(Relaxation(7))});
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    EXPECT_EQ(Caption(*window), "Korvelin - [cell.nwb, sweep 2 of 2, electrode]");
    EXPECT_EQ(Values(window->Doc().Samples), Values(sweeps[1]));
    Click(*window, PointPicking(*window, 60), Qt::ControlModifier);
    ASSERT_EQ(window->Results().Rows().size(), 1u);
    EXPECT_EQ(window->Results().Rows()[0].RecordingSha256,
              Sha256Hex(std::span<const unsigned char>(read)));
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
}

std::vector<std::uint8_t> Hdf5Without(std::string_view group) {
    Hdf5ImageWriter writer;
    writer.Group(group);
    std::vector<std::uint8_t> image;
    writer.TakeImage(image);
    return image;
}

// Each is refused with a message that names it and says why; the recording, caption and name
// shown before stay, and the sweep keys still belong to no file.
TEST_F(WindowTest, AFileThatIsNoNwbFileLeavesTheWindowAsItWas) {
    const auto window = ShowWindow();
    OpenThroughDialog(*window, WriteRecording("good.cpt", SamplesOf({0.1L, 0.2L, 0.3L})));
    std::vector<std::uint8_t> whole = ReadFile(WriteNwbRecording("whole.nwb", {SamplesOf({0.1L})}));
    whole.resize(whole.size() / 2);
    std::vector<ForeignNwbSeries> amperes = TwoElectrodes();
    amperes.resize(1);
    amperes[0].Unit = "amperes";
    std::filesystem::create_directory(Directory() / "folder.nwb");
    ASSERT_EQ(::mkfifo((Directory() / "pipe.nwb").c_str(), 0600), 0);
    struct Case {
        std::filesystem::path File;
        std::string Says;
    };
    const Case cases[] = {
        {WriteFile("text.nwb", {'h', 'e', 'l', 'l', 'o'}), "text.nwb is not an HDF5 file."},
        {WriteFile("empty.nwb", {}), "empty.nwb is not an HDF5 file."},
        {WriteFile("half.nwb", whole), "half.nwb is not a readable HDF5 file."},
        {WriteFile("plain.nwb", Hdf5Without("/general")),
         "plain.nwb holds no current-clamp series: it has no /acquisition group."},
        {WriteFile("none.nwb", Hdf5Without("/acquisition")),
         "none.nwb holds no current-clamp series: /acquisition holds nothing."},
        {WriteForeignNwb("amperes.nwb", amperes),
         "amperes.nwb: /acquisition/a1 holds its data in \"amperes\", not in volts."},
        {Directory() / "folder.nwb", "Cannot open folder.nwb:\n"},
        {Directory() / "pipe.nwb", "pipe.nwb is not a regular file."},
        {Directory() / "missing.nwb", "Cannot open missing.nwb:\n"},
    };
    for (const Case& c : cases) {
        OpenThroughDialog(*window, c.File);
        const std::vector<ShownMessage> shown = MessageBoxLog::Taken();
        ASSERT_EQ(shown.size(), 1u) << c.File;
        EXPECT_EQ(shown[0].Text.rfind(c.Says, 0), 0u) << shown[0].Text;
        EXPECT_EQ(Caption(*window), "Korvelin - [good.cpt]");
        EXPECT_EQ(window->Doc().Samples.size(), 3u);
        EXPECT_EQ(window->Doc().FileTitle.View(), "good.cpt");
        EXPECT_FALSE(window->MenuAction(CmSweepChannel)->isEnabled());
    }
}

} // namespace
} // namespace korvelin::test
