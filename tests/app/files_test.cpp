// Opening and saving through the window, end to end: the scripted file dialogs, the caption,
// the export byte for byte, damaged files and settings, and one shipped evaluation vector run
// through the window's own dialogs and mouse.
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "app/window_fixture.h"
#include "app/window_layout.h"
#include "document/settings_file.h"
#include "files/cpt/experiment_file.h"
#include "files/text_export.h"
#include "graphics/ansi_text.h"
#include "graphics/colours.h"
#include "graphics/surface.h"
#include "support/test_support.h"
#include "widgets/message_box.h"

namespace korvelin::test {
namespace {

std::vector<Sample> Ramp() {
    return SamplesOf({0.1L, 0.2L, 0.3L, 0.25L, -0.2L, -0.5L});
}

FileDialogResult Chosen(const std::filesystem::path& path) {
    return FileDialogResult{true, path.string(), path.filename().string(),
                            path.parent_path().string(), 1};
}

TEST_F(WindowTest, OpenLoadsTheRecordingAndDrawsItsCurve) {
    const auto window = ShowWindow();
    OpenThroughDialog(*window, WriteRecording("ramp.cpt", Ramp(), "0", "10 s"));
    const FileDialogRequest& asked = ScriptedDialogs().OpenRequests().back();
    EXPECT_EQ(asked.FilterDescription, "Experiment data (*.cpt)");
    EXPECT_EQ(asked.FilterPattern, "*.cpt");
    EXPECT_EQ(asked.DefaultExtension, "cpt");
    EXPECT_TRUE(asked.FileMustExist);

    const Document& doc = window->Doc();
    EXPECT_EQ(window->windowTitle(), "Korvelin - [ramp.cpt]");
    EXPECT_EQ(doc.Samples.size(), 6u);
    EXPECT_EQ(doc.TimeRangeText(), Texts("0", "10 s"));
    EXPECT_EQ(doc.FileTitle.View(), "ramp.cpt");
    EXPECT_EQ(doc.GraphSettings.FileDialogDir.View(), Directory().string());
    EXPECT_TRUE(doc.ExportNamePending);
    EXPECT_TRUE(FieldText(*window, ModeText).isEmpty());
    // The potential curve is on the surface: 85 pixels per second from x = 70.
    int blue = 0;
    for (int y = doc.PlotRect.Top; y < doc.PlotRect.Bottom; ++y) {
        blue += PixelAt(window->ClientSurface().Image(), 70 + 85 * 2 + 40, y) ==
                        doc.GraphSettings.StartingLineColor
                    ? 1
                    : 0;
    }
    EXPECT_GT(blue, 0);
}

TEST_F(WindowTest, OpenOfADamagedFileNamesItAndLeavesAnEmptyPlot) {
    const auto window = ShowWindow();
    OpenThroughDialog(*window, WriteRecording("good.cpt", Ramp()));
    std::vector<std::uint8_t> bytes = EncodeExperimentFile(Ramp(), ExperimentHeader::Defaults());
    bytes.resize(bytes.size() - 100);
    OpenThroughDialog(*window, WriteFile("cut.cpt", bytes));
    const std::vector<ShownMessage> shown = MessageBoxLog::Taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].Text.find("cut.cpt"), std::string::npos);
    EXPECT_TRUE(window->Doc().Samples.empty());
    EXPECT_EQ(window->windowTitle(), "Korvelin - [good.cpt]");
}

// A file that gives no recording empties the plot and keeps the header, the title and the
// description as they were, and the user is told which file and why.
TEST_F(WindowTest, OpenOfAFileThatIsNoRecordingSaysSo) {
    const auto window = ShowWindow();
    const std::filesystem::path good = WriteRecording("good.cpt", Ramp(), "0", "10 s");
    const std::vector<std::uint8_t> csv{'t', ',', 'E', '\n', '0', ',', '1', '\n'};
    std::vector<std::uint8_t> absent(100, 0);
    const struct {
        std::filesystem::path file;
        std::string message;
    } cases[] = {
        {WriteFile("data.csv", csv), "data.csv is not a valid experiment data file."},
        {WriteFile("empty.cpt", {}), "empty.cpt is not a valid experiment data file."},
        {WriteFile("absent.cpt", absent), "absent.cpt is not a valid experiment data file."},
        {Directory() / "gone.cpt", "Cannot open gone.cpt:\nNo such file or directory"},
    };
    for (const auto& c : cases) {
        OpenThroughDialog(*window, good);
        const std::string description(window->Doc().DescriptionText.View());
        OpenThroughDialog(*window, c.file);
        const std::vector<ShownMessage> shown = MessageBoxLog::Taken();
        ASSERT_EQ(shown.size(), 1u) << c.file;
        EXPECT_EQ(shown[0].Text, c.message);
        EXPECT_EQ(shown[0].Caption, "Korvelin");
        const Document& doc = window->Doc();
        EXPECT_TRUE(doc.Samples.empty());
        EXPECT_EQ(window->windowTitle(), "Korvelin - [good.cpt]");
        EXPECT_EQ(doc.TimeRangeText(), Texts("0", "10 s"));
        EXPECT_EQ(doc.DescriptionText.View(), description);
        EXPECT_EQ(doc.FileTitle.View(), c.file.filename().string());
        EXPECT_TRUE(doc.ExportNamePending);
    }
}

TEST_F(WindowTest, CancelledOpenKeepsOnlyTheDialogsDirectory) {
    const auto window = ShowWindow();
    OpenThroughDialog(*window, WriteRecording("ramp.cpt", Ramp()));
    std::filesystem::create_directory(Directory() / "elsewhere");
    FileDialogResult cancelled;
    cancelled.LastDirectory = (Directory() / "elsewhere").string();
    ScriptedDialogs().QueueOpen(cancelled);
    window->Dispatch(CommandSource::Command, CmOpen);
    EXPECT_EQ(window->Doc().Samples.size(), 6u);
    EXPECT_EQ(window->Doc().GraphSettings.FileDialogDir.View(), cancelled.LastDirectory);
    // The next dialog starts there.
    ScriptedDialogs().QueueOpen(FileDialogResult{});
    window->Dispatch(CommandSource::Command, CmOpen);
    EXPECT_EQ(ScriptedDialogs().OpenRequests().back().InitialDirectory, cancelled.LastDirectory);
}

TEST_F(WindowTest, SaveAsksForTheNameAfterOpenThenRewritesTheSameFile) {
    const auto window = ShowWindow();
    OpenThroughDialog(*window, WriteRecording("ramp.cpt", Ramp()));
    const std::filesystem::path exported = Directory() / "ramp.txt";

    // A cancelled Save as leaves Save asking again.
    ScriptedDialogs().QueueSave(FileDialogResult{});
    window->Dispatch(CommandSource::Command, CmSave);
    EXPECT_FALSE(std::filesystem::exists(exported));
    ScriptedDialogs().QueueSave(Chosen(exported));
    window->Dispatch(CommandSource::Control, CmSave);
    ASSERT_EQ(ScriptedDialogs().SaveRequests().size(), 2u);
    const FileDialogRequest& asked = ScriptedDialogs().SaveRequests().back();
    EXPECT_EQ(asked.InitialName, "ramp.txt");
    EXPECT_EQ(asked.FilterDescription, "Text file data    (*.txt)");
    EXPECT_EQ(asked.FilterIndex, 1);
    EXPECT_TRUE(asked.OverwritePrompt);
    const std::string text = BuildExportText(window->Doc());
    EXPECT_EQ(ReadFile(exported), std::vector<std::uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(window->Doc().FileTitle.View(), "ramp.txt");

    // Save now writes again without a dialog, with the current values.
    window->Doc().Samples[2].Conductance = Real::Make(3e-9L);
    window->Dispatch(CommandSource::Command, CmSave);
    EXPECT_EQ(ScriptedDialogs().SaveRequests().size(), 2u);
    const std::string again = BuildExportText(window->Doc());
    EXPECT_NE(again, text);
    EXPECT_EQ(ReadFile(exported), std::vector<std::uint8_t>(again.begin(), again.end()));
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
}

// Save writes to the file chosen last in Save as, even when an Open dialog has moved to
// another folder since.
TEST_F(WindowTest, SaveKeepsWritingWhereSaveAsChose) {
    const auto window = ShowWindow();
    OpenThroughDialog(*window, WriteRecording("ramp.cpt", Ramp()));
    const std::filesystem::path exported = Directory() / "ramp.txt";
    ScriptedDialogs().QueueSave(Chosen(exported));
    window->Dispatch(CommandSource::Command, CmSaveAs);
    std::filesystem::create_directory(Directory() / "other");
    FileDialogResult cancelled;
    cancelled.LastDirectory = (Directory() / "other").string();
    ScriptedDialogs().QueueOpen(cancelled);
    window->Dispatch(CommandSource::Command, CmOpen);
    std::filesystem::remove(exported);
    window->Dispatch(CommandSource::Command, CmSave);
    EXPECT_TRUE(std::filesystem::exists(exported));
    EXPECT_FALSE(std::filesystem::exists(Directory() / "other" / "ramp.txt"));
}

// A folder longer than the settings field holds is used in full, and not stored cut short.
TEST_F(WindowTest, LongDialogFolderIsUsedButNotStoredCut) {
    const auto window = ShowWindow();
    const std::filesystem::path deep = Directory() / std::string(80, 'd');
    std::filesystem::create_directory(deep);
    OpenThroughDialog(*window, [&] {
        const std::filesystem::path path = deep / "ramp.cpt";
        std::filesystem::copy_file(WriteRecording("ramp.cpt", Ramp()), path);
        return path;
    }());
    EXPECT_EQ(window->Doc().Samples.size(), 6u);
    EXPECT_TRUE(window->Doc().GraphSettings.FileDialogDir.Empty());
    ScriptedDialogs().QueueOpen(FileDialogResult{});
    window->Dispatch(CommandSource::Command, CmOpen);
    EXPECT_EQ(ScriptedDialogs().OpenRequests().back().InitialDirectory, deep.string());
}

TEST_F(WindowTest, SaveAsWithNothingLoadedWritesTheThreeHeadLines) {
    const auto window = ShowWindow();
    window->Dispatch(CommandSource::Command, CmSave); // nothing loaded: nothing asked
    EXPECT_TRUE(ScriptedDialogs().SaveRequests().empty());
    ScriptedDialogs().QueueSave(Chosen(Directory() / "empty.txt"));
    window->Dispatch(CommandSource::Command, CmSaveAs);
    EXPECT_EQ(ScriptedDialogs().SaveRequests().back().InitialName, ".txt");
    const std::string expected = "Korvelin\r\nTime\tPotent.\tConduc.\r\n[s]\t[V]\t[nS]\r\n";
    EXPECT_EQ(ReadFile(Directory() / "empty.txt"),
              std::vector<std::uint8_t>(expected.begin(), expected.end()));
}

TEST_F(WindowTest, ExportThatCannotBeWrittenIsReported) {
    const auto window = ShowWindow();
    OpenThroughDialog(*window, WriteRecording("ramp.cpt", Ramp()));
    // A folder that has gone: its free space cannot be known, and the message says why
    // rather than blaming a full disk.
    ScriptedDialogs().QueueSave(Chosen(Directory() / "gone" / "out.txt"));
    window->Dispatch(CommandSource::Command, CmSaveAs);
    // A name taken by a folder: the write fails and the message names the file and why.
    std::filesystem::create_directory(Directory() / "taken.txt");
    ScriptedDialogs().QueueSave(Chosen(Directory() / "taken.txt"));
    window->Dispatch(CommandSource::Command, CmSaveAs);
    const std::vector<ShownMessage> shown = MessageBoxLog::Taken();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].Text.find("out.txt"), std::string::npos) << shown[0].Text;
    EXPECT_NE(shown[0].Text.find("No such file or directory"), std::string::npos) << shown[0].Text;
    EXPECT_EQ(shown[0].Text.find("Full disk"), std::string::npos) << shown[0].Text;
    EXPECT_EQ(shown[0].Caption, "Korvelin");
    EXPECT_NE(shown[1].Text.find("taken.txt"), std::string::npos) << shown[1].Text;
    EXPECT_NE(shown[1].Text.find("Is a directory"), std::string::npos) << shown[1].Text;
    EXPECT_TRUE(FieldText(*window, ModeText).isEmpty());
    EXPECT_EQ(window->Doc().Samples.size(), 6u);
    EXPECT_TRUE(std::filesystem::is_directory(Directory() / "taken.txt"));
}

TEST_F(WindowTest, PrintWritesTheReportWherePageSetupLeftIt) {
    const auto window = ShowWindow();
    OpenThroughDialog(*window, WriteRecording("ramp.cpt", Ramp()));
    window->StatusField(ResultText)->setText("kept");
    WhenDialogOpens([](TemplateDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Page setup");
        TypeInto(dialog, 101, "10");
        PressButton(dialog, 1);
    });
    window->MenuAction(CmPageSetup)->trigger();
    EXPECT_EQ(window->Doc().GraphSettings.FrameWidth, Real::Make(10));
    EXPECT_EQ(FieldText(*window, ResultText), "kept"); // the plot does not use the page

    const std::filesystem::path pdf = Directory() / "report.pdf";
    ScriptedDialogs().QueuePrint(QString::fromStdString(pdf.string()));
    window->ToolButton(CmPrint)->click();
    // The dialog offered the recording's name in the folder of the file dialogs.
    EXPECT_EQ(ScriptedDialogs().OfferedPdfFile().toStdString(),
              (Directory() / "ramp.pdf").string());
    const std::vector<std::uint8_t> bytes = ReadFile(pdf);
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "%PDF");
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
    // A file the user chose is offered again, whatever is open.
    OpenThroughDialog(*window, WriteRecording("other.cpt", Ramp()));
    ScriptedDialogs().QueuePrint(std::nullopt);
    window->ToolButton(CmPrint)->click();
    EXPECT_EQ(ScriptedDialogs().OfferedPdfFile().toStdString(), pdf.string());
}

// Printing spools with the window responsive, so Exit can come while the print command runs:
// the window closes, the page is still written whole, and the window is released only once
// the command has returned.
TEST_F(WindowTest, ExitWhilePrintingClosesAfterThePage) {
    QPointer<MainWindow> window = ShowWindow().release();
    window->setAttribute(Qt::WA_DeleteOnClose);
    OpenThroughDialog(*window, WriteRecording("ramp.cpt", Ramp()));
    const std::filesystem::path pdf = Directory() / "report.pdf";
    ScriptedDialogs().QueuePrint(QString::fromStdString(pdf.string()));
    bool exitRan = false;
    QTimer::singleShot(0, window.data(), [&] {
        window->Dispatch(CommandSource::Command, CmExit);
        exitRan = true;
    });
    window->Dispatch(CommandSource::Command, CmPrint);
    EXPECT_TRUE(exitRan);
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    const std::vector<std::uint8_t> bytes = ReadFile(pdf);
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "%PDF");
}

// Settings files that no dialog could have written: the window starts, paints and takes
// clicks without hanging or crashing, and a short file gives the defaults.
TEST_F(WindowTest, DamagedSettingsFilesStartTheWindow) {
    const SettingsImage defaults =
        EncodeSettings(ExperimentHeader::Defaults(), GraphSettings::Defaults());
    auto withBytes = [&](std::size_t offset, std::vector<std::uint8_t> bytes) {
        std::vector<std::uint8_t> image(defaults.begin(), defaults.end());
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<long>(offset));
        return image;
    };
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        bool Defaults;
    };
    const std::vector<Case> cases{
        {"empty", {}, true},
        {"one record less a byte", std::vector<std::uint8_t>(defaults.begin(), defaults.end() - 1),
         true},
        {"all 0xFF", std::vector<std::uint8_t>(1054, 0xFF), false},
        {"all zero", std::vector<std::uint8_t>(1054, 0), false},
        {"axis parts 0", withBytes(753, {0, 0}), false},
        {"axis parts -5", withBytes(753, {0xFB, 0xFF}), false},
        {"mark style 7", withBytes(751, {7, 0}), false},
        {"reference points 0", withBytes(1050, {0, 0}), false},
        {"analytical points 30000", withBytes(1052, {0x30, 0x75}), false},
        {"time texts that do not parse", withBytes(0, {'a', 'b', 0}), false},
        {"equal potential ends", withBytes(42, {'1', ' ', 'V', 0}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(SettingsFileName, c.Bytes);
        const auto window = ShowWindow();
        if (c.Defaults) {
            EXPECT_EQ(window->Doc().GraphSettings, GraphSettings::Defaults());
            EXPECT_EQ(window->Doc().Header, ExperimentHeader::Defaults());
        }
        OpenThroughDialog(*window, WriteRecording("ramp.cpt", Ramp()));
        Click(*window, QPoint(300, 300));
        Click(*window, QPoint(500, 300), Qt::ShiftModifier);
        Click(*window, QPoint(600, 300), Qt::ControlModifier);
        RightDrag(*window, QPoint(200, 200), QPoint(400, 400));
        window->RedrawNow();
    }
}

// A record the dialogs would refuse is used as it stands, and said once when the window
// appears; a good record says nothing.
TEST_F(WindowTest, ARefusedSettingsRecordIsSaidOnceAtStart) {
    MessageBoxLog::Taken();
    WriteFile(SettingsFileName, std::vector<std::uint8_t>(1054, 0));
    {
        const auto window = ShowWindow();
        QCoreApplication::processEvents();
        const std::vector<ShownMessage> shown = MessageBoxLog::Taken();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Text, "korvelin.ini holds values that the dialogs would refuse; they "
                                 "are used as they stand:\n"
                                 "Invalid value of resistance: \"\"\n"
                                 "Invalid value of point number: \"0\"\n"
                                 "Invalid value of point number: \"0\"\n"
                                 "Conductance axis error: \"\" \"\"\n"
                                 "Invalid value of parts: \"0\"");
        EXPECT_EQ(window->Doc().GraphSettings.ReferencePoints, 0); // used as it stands
        window->RedrawNow();
        QCoreApplication::processEvents();
        EXPECT_TRUE(MessageBoxLog::Taken().empty());
    }
    const SettingsImage good =
        EncodeSettings(ExperimentHeader::Defaults(), GraphSettings::Defaults());
    WriteFile(SettingsFileName, {good.begin(), good.end()});
    const auto window = ShowWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
}

// One shipped vector through the window: the Analysis dialog sets the resistance and point
// numbers, a Ctrl+click evaluates, a click and a Shift+click give the averages and, with the
// Options menu switched, the Fourier values, and Save writes the export byte for byte.
TEST_F(WindowTest, ShippedVectorThroughTheWindow) {
    const std::filesystem::path vectors = std::filesystem::path(KORVELIN_FIXTURES) / "vectors";
    const auto window = ShowWindow();
    OpenThroughDialog(*window, vectors / "rise_mv.cpt");
    ASSERT_EQ(window->Doc().Samples.size(), 200u);

    WhenDialogOpens([](TemplateDialog& dialog) {
        TypeInto(dialog, 101, "10 G");
        TypeInto(dialog, 102, "7");
        TypeInto(dialog, 103, "7");
        PressButton(dialog, 1);
    });
    window->ToolButton(CmAnalysis)->click();
    Click(*window, PointPicking(*window, 60), Qt::ControlModifier);

    std::ifstream out(vectors / "rise_mv.out");
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) {
        lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 2u);
    Click(*window, PointPicking(*window, 199));
    Click(*window, PointPicking(*window, 106), Qt::ShiftModifier);
    EXPECT_EQ(FieldText(*window, ResultText).toStdString(), lines.front());

    window->MenuAction(CmFourierAnalysis)->trigger();
    Click(*window, PointPicking(*window, 73));
    Click(*window, PointPicking(*window, 133), Qt::ShiftModifier);
    EXPECT_EQ(FieldText(*window, ResultText).toStdString(), lines.back());

    const std::filesystem::path exported = Directory() / "rise_mv.txt";
    ScriptedDialogs().QueueSave(Chosen(exported));
    window->ToolButton(CmSave)->click();
    EXPECT_EQ(ReadFile(exported), ReadFile(vectors / "rise_mv.txt"));
}

} // namespace
} // namespace korvelin::test
