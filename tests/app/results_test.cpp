// The results log in the window: the key L and the Options item open it, each click adds its
// row, the rows outlive redraws, zooms and other recordings, Ctrl+C, Save as, Save spectrum and
// Clear. And a recording opened at start or dropped on the window, as File > Open opens it.
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <cmath>

#include "app/application.h"
#include "app/command_table.h"
#include "app/results_window.h"
#include "app/window_fixture.h"
#include "app/window_layout.h"
#include "support/test_support.h"
#include "widgets/message_box.h"

namespace korvelin::test {
namespace {

// 200 samples, 0.5 s apart, a potential that relaxes and a ripple, on a 0 to 100 s axis.
std::vector<Sample> Relaxation() {
    std::vector<long double> potentials;
    for (int k = 0; k < 200; ++k) {
        // The potential starts at -0.04 V for k = 0 and falls toward -0.08 V; by k = 199 the
        // exponential is below 0.01, so little more than the ripple is left of it.
        potentials.push_back(-0.08L + 0.04L * std::exp(-k / 40.0L) + 0.002L * std::sin(k / 3.0L));
    }
    std::vector<Sample> samples = SamplesOf(potentials);
    // The times from SamplesOf are replaced here. The last sample, k = 199, falls at 99.5 s, just
    // inside the 100 s axis, and multiples of 0.5 have no rounding error in binary.
    for (int k = 0; k < 200; ++k) {
        samples[k].Time = Real::Make(0.5L * k);
    }
    return samples;
}

std::string Cell(const ResultsLogRow& row, std::string_view column) {
    return ResultsLogCell(row, column);
}

// The kinds come in the order of the rows, so one comparison with a list checks the number of rows
// and their order as well.
std::vector<std::string> Kinds(const MainWindow& window) {
    std::vector<std::string> kinds;
    for (const ResultsLogRow& row : window.Results().Rows()) {
        kinds.push_back(Cell(row, "kind"));
    }
    return kinds;
}

// The old selection is cleared first, since Select only adds to it. The Rows flag widens the index
// in column 0 to its whole row. The rows are selected in the order given, which lets a caller
// select them out of table order.
void SelectRows(ResultsWindow& results, std::initializer_list<int> rows) {
    QTableView* table = results.Table();
    table->clearSelection();
    for (const int row : rows) {
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// An accepted save dialog, with the path given three ways: whole, its file name and its folder.
FileDialogResult SaveAnswer(const std::filesystem::path& path) {
    return FileDialogResult{true, path.string(), path.filename().string(),
                            path.parent_path().string(), 1};
}

// The text must match exactly, with its & and the one-character ellipsis. A missing button is
// reported with ADD_FAILURE because the ASSERT macros return without a value and cannot be used in
// a function that returns a pointer.
QPushButton* Button(ResultsWindow& results, const QString& text) {
    for (QPushButton* button : results.findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    ADD_FAILURE() << text.toStdString();
    return nullptr;
}

TEST_F(WindowTest, KeyLAndTheOptionsItemOpenTheResultsLog) {
    const auto window = ShowWindow();
    QAction* item = window->MenuAction(CmResultsLog);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Results &log");
    // The menu is reached as the parent of another of its actions. actions() counts separators
    // too, so the four entries are two items, a separator and the results log.
    const QList<QAction*> options =
        qobject_cast<QMenu*>(window->MenuAction(CmAverageValues)->parent())->actions();
    ASSERT_EQ(options.size(), 4);
    EXPECT_TRUE(options[2]->isSeparator());
    EXPECT_EQ(options[3], item);

    ResultsWindow& results = window->ResultsLogWindow();
    EXPECT_FALSE(results.isVisible());
    std::vector<int> dispatched;
    // Records the number of every command dispatched, to show that the key and the menu item both
    // go through CmResultsLog, once each.
    window->OnDispatch = [&dispatched](CommandSource, int number) { dispatched.push_back(number); };
    QTest::keyClick(window.get(), Qt::Key_L);
    ProcessEvents();
    EXPECT_TRUE(results.isVisible());
    EXPECT_EQ(results.windowTitle(), "Results");
    // Hidden again so that the next check of visibility can be met only by the menu item.
    results.hide();
    item->trigger();
    EXPECT_TRUE(results.isVisible());
    EXPECT_EQ(dispatched, (std::vector<int>{CmResultsLog, CmResultsLog}));
    results.hide();
}

TEST_F(WindowTest, TheResultsLogClosesWithEscAndCtrlWAsTheManualDoes) {
    const auto window = ShowWindow();
    ResultsWindow& results = window->ResultsLogWindow();
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence("Ctrl+W")}) {
        results.Open();
        // A window becomes active some time after it is shown, and shortcuts work in the active
        // window, so the keys must wait for this.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &results; }));
        // The keys go to the table and not to its window: closing has to work while the table
        // takes the keyboard input.
        QTest::keySequence(results.Table(), key);
        EXPECT_FALSE(results.isVisible()) << key.toString().toStdString();
    }
}

TEST_F(WindowTest, EachResultShownBecomesARowThatOutlivesRedrawsZoomsAndOtherRecordings) {
    const auto window = ShowWindow();
    const std::filesystem::path first = WriteRecording("first.cpt", Relaxation());
    OpenThroughDialog(*window, first);
    window->Doc().GraphSettings.EvaluationOption = EvaluateAverages;

    Click(*window, PointPicking(*window, 40));
    // Read before the next click can change the field; the log must hold the very text that the
    // window showed for this row.
    const QString shownTime = FieldText(*window, TimeText);
    Click(*window, PointPicking(*window, 90), Qt::ShiftModifier);
    const QString shownAverages = FieldText(*window, ResultText);
    Click(*window, PointPicking(*window, 60), Qt::ControlModifier);
    // Choosing the analysis adds no row of its own. From here a Shift+click gives a spectrum where
    // it gave averages before, so the five clicks make five rows.
    window->MenuAction(CmFourierAnalysis)->trigger();
    Click(*window, PointPicking(*window, 20));
    Click(*window, PointPicking(*window, 60), Qt::ShiftModifier);
    EXPECT_EQ(Kinds(*window),
              (std::vector<std::string>{"sample", "averages", "conductance", "sample", "fourier"}));
    const std::vector<ResultsLogRow>& rows = window->Results().Rows();
    EXPECT_EQ(Cell(rows[0], "file"), first.string());
    EXPECT_EQ(Cell(rows[0], "pick_index"), "40");
    EXPECT_EQ(Cell(rows[0], "time_text"), shownTime.toStdString());
    EXPECT_EQ(Cell(rows[1], "average_text"), shownAverages.toStdString());
    EXPECT_EQ(Cell(rows[2], "evaluate_index"), "60");
    EXPECT_EQ(Cell(rows[2], "run_end"), "complete");
    // Samples 20 to 60 are 41 with both ends counted, and 32 is the largest power of two that fits
    // in them.
    EXPECT_EQ(Cell(rows[4], "fourier_n"), "32");
    EXPECT_EQ(Cell(rows[0], "time").size(), 19u);

    // A redraw, a zoom and another recording leave the rows; the new one names its file.
    window->RedrawNow();
    // The 100 pixels up and down give the dragged rectangle a height, whatever the potentials at
    // the two samples are.
    RightDrag(*window, PointPicking(*window, 30) - QPoint(0, 100),
              PointPicking(*window, 120) + QPoint(0, 100));
    // Without a zoom that took place, the count of rows below would prove nothing about zooming.
    ASSERT_TRUE(window->Doc().Zoomed);
    const std::filesystem::path second = WriteRecording("second.cpt", Relaxation());
    OpenThroughDialog(*window, second);
    // Opening a recording adds no row: there are still five until the click below makes the sixth.
    EXPECT_EQ(window->Results().Rows().size(), 5u);
    Click(*window, PointPicking(*window, 10));
    ASSERT_EQ(window->Results().Rows().size(), 6u);
    EXPECT_EQ(Cell(window->Results().Rows()[5], "file"), second.string());
    EXPECT_EQ(window->ResultsLogWindow().Table()->model()->rowCount(), 6);
    // The table shows the bare file name in column 1, while the log's own "file" cell holds the
    // whole path.
    EXPECT_EQ(window->ResultsLogWindow().Table()->model()->index(5, 1).data().toString(),
              "second.cpt");

    // Only its own Clear empties it.
    Button(window->ResultsLogWindow(), "&Clear")->click();
    EXPECT_TRUE(window->Results().Rows().empty());
    EXPECT_EQ(window->ResultsLogWindow().Table()->model()->rowCount(), 0);
}

TEST_F(WindowTest, ResultsLogCopiesSelectedRowsAndSavesTheLogAndASpectrum) {
    const auto window = ShowWindow();
    OpenThroughDialog(*window, WriteRecording("cell.cpt", Relaxation()));
    window->MenuAction(CmFourierAnalysis)->trigger();
    Click(*window, PointPicking(*window, 20));
    Click(*window, PointPicking(*window, 60), Qt::ShiftModifier);
    // A second sample row after the spectrum puts the Fourier row in the middle, at index 1, so
    // rows 0 and 2 can be selected around it.
    Click(*window, PointPicking(*window, 70));
    ASSERT_EQ(Kinds(*window), (std::vector<std::string>{"sample", "fourier", "sample"}));
    const ResultsLog& log = window->Results();
    ResultsWindow& results = window->ResultsLogWindow();
    window->Dispatch(CommandSource::Command, CmResultsLog);
    ProcessEvents();

    // Selected in the order 2, 0 but expected as 0, 2: the copy follows the order of the table,
    // not that of the selection.
    SelectRows(results, {2, 0});
    QTest::keyClick(results.Table(), Qt::Key_C, Qt::ControlModifier);
    const std::vector<int> copied{0, 2};
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              log.Table(TableFormat::Tsv, copied));

    // The button follows the selection: it is enabled for a single Fourier row, and the three
    // selections below try two sample rows, a mixed pair and the Fourier row alone.
    QPushButton* spectrum = Button(results, QString::fromUtf8("Save &spectrum\u2026"));
    EXPECT_FALSE(spectrum->isEnabled()); // two sample rows
    SelectRows(results, {1, 2});
    EXPECT_FALSE(spectrum->isEnabled()); // the Fourier row, but not alone
    SelectRows(results, {1});
    ASSERT_TRUE(spectrum->isEnabled());
    ScriptedDialogs().QueueSave(SaveAnswer(Directory() / "spectrum.csv"));
    spectrum->click();
    const FileDialogRequest& asked = ScriptedDialogs().SaveRequests().back();
    EXPECT_EQ(asked.DefaultExtension, "csv");
    EXPECT_TRUE(asked.OverwritePrompt);
    const std::vector<std::uint8_t> spectrumBytes = ReadFile(Directory() / "spectrum.csv");
    EXPECT_EQ(std::string(spectrumBytes.begin(), spectrumBytes.end()), log.SpectrumCsv(1));
    // The 43 characters are the 39 of the column names, the line end of 2 and the "0," that begins
    // the first row, so the spectrum starts at k = 0.
    EXPECT_EQ(log.SpectrumCsv(1).substr(0, 43), "k,frequency_hz,re_ns,im_ns,magnitude_ns\r\n0,");

    ScriptedDialogs().QueueSave(SaveAnswer(Directory() / "log.csv"));
    Button(results, QString::fromUtf8("Save &as\u2026"))->click();
    const std::vector<std::uint8_t> logBytes = ReadFile(Directory() / "log.csv");
    // Row 1 is still selected here, yet the file equals the table asked for without a list of
    // rows: saving takes the whole log, unlike copying.
    EXPECT_EQ(std::string(logBytes.begin(), logBytes.end()), log.Table(TableFormat::Csv));
    EXPECT_TRUE(MessageBoxLog::Taken().empty());

    // A file that cannot be written is named, with the reason.
    const std::filesystem::path nowhere = Directory() / "missing" / "log.csv";
    ScriptedDialogs().QueueSave(SaveAnswer(nowhere));
    Button(results, QString::fromUtf8("Save &as\u2026"))->click();
    const std::vector<ShownMessage> shown = MessageBoxLog::Taken();
    ASSERT_EQ(shown.size(), 1u);
    // rfind from position 0 tests for a prefix. The reason after the line break comes from the
    // system and is left out of the comparison.
    EXPECT_EQ(shown[0].Text.rfind("Cannot write " + nowhere.string() + ":\n", 0), 0u)
        << shown[0].Text;
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    results.hide();
}

// Opened at start and dropped: the same document, title and messages as through File > Open.
TEST_F(WindowTest, ArgumentAndDropOpenARecordingAsFileOpenDoes) {
    const std::filesystem::path good = WriteRecording("good.cpt", Relaxation(), "0", "100 s");
    const std::filesystem::path bad = WriteFile("bad.cpt", {1, 2, 3});
    std::vector<ShownMessage> throughDialog;
    {
        // This window serves to collect the message that the dialog route gives for bad.cpt; the
        // argument and the drop must give the same one. The block ends it before other windows are
        // made.
        const auto window = ShowWindow();
        OpenThroughDialog(*window, bad);
        throughDialog = MessageBoxLog::Taken();
        ASSERT_EQ(throughDialog.size(), 1u);
    }

    std::filesystem::create_directory(Directory() / "sub");
    const std::vector<ShownMessage> folder{
        {"Cannot open sub:\nIs a directory", "Korvelin", MessageIcon::Exclamation}};
    struct Case {
        std::vector<std::string> arguments; // relative to the current folder, as a shell gives
        std::size_t samples;
        std::string title; // the file's name, as the open dialog gives it
        std::vector<ShownMessage> messages;
    };
    const Case cases[] = {
        {{"good.cpt", "bad.cpt"}, 200, "good.cpt", {}}, // only the first argument is read
        {{"./bad.cpt"}, 0, "bad.cpt", throughDialog},
        {{"sub/"}, 0, "sub", folder},
        {{}, 0, "", {}},
        {{""}, 0, "", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"korvelin"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // These pointers lead into the strings of `arguments`, which must stay unchanged and alive
        // while argv is used.
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        // As for main, argv ends with a null pointer that the count passed below leaves out.
        argv.push_back(nullptr);
        std::unique_ptr<MainWindow> window(
            StartMainWindow(static_cast<int>(arguments.size()), argv.data()));
        // The unique_ptr owns the window; if closing deleted it too, it would be deleted twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        ProcessEvents();
        const std::string name = c.arguments.empty() ? "none" : c.arguments.front();
        EXPECT_EQ(window->Doc().Samples.size(), c.samples) << name;
        EXPECT_EQ(window->Doc().FileTitle.View(), c.title) << name;
        // The caption names a file only when samples were read, whereas FileTitle above keeps the
        // name of a file that failed to open, such as "bad.cpt" or "sub".
        EXPECT_EQ(window->windowTitle(), c.samples > 0 ? "Korvelin - [good.cpt]" : "Korvelin");
        EXPECT_EQ(MessageBoxLog::Taken(), c.messages) << name;
        if (!c.title.empty()) {
            EXPECT_EQ(window->Doc().GraphSettings.FileDialogDir.View(), Directory().string());
        }
    }

    const auto window = ShowWindow();
    // Plays a drag as the window system would: the drop is sent only if the window accepted the
    // entering drag. Both events point to `data`, which therefore has to outlive them. The result
    // tells whether the files were taken, not whether they could be read.
    const auto drop = [&window](const std::vector<std::filesystem::path>& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::filesystem::path& file : files) {
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file.string())));
        }
        data.setUrls(urls);
        const QPoint at(300, 300);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &dropped);
        ProcessEvents();
        return dropped.isAccepted();
    };
    EXPECT_FALSE(drop({Directory() / "notes.txt"}));
    // Of several files the window opens the one it can read, here the second, and shows no message
    // about the other.
    EXPECT_TRUE(drop({Directory() / "notes.txt", good}));
    EXPECT_EQ(window->Doc().Samples.size(), 200u);
    EXPECT_EQ(window->windowTitle(), "Korvelin - [good.cpt]");
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
    // The drop is accepted although the file cannot be read; the failure shows in the message, and
    // the 200 samples opened before are gone.
    EXPECT_TRUE(drop({bad}));
    EXPECT_TRUE(window->Doc().Samples.empty());
    EXPECT_EQ(MessageBoxLog::Taken(), throughDialog);
    EXPECT_TRUE(drop({std::filesystem::path(KORVELIN_FIXTURES) / "abf" / "File_axon_5.abf"}));
    EXPECT_EQ(window->Doc().Samples.size(), 20000u);
    EXPECT_EQ(window->windowTitle(), "Korvelin - [File_axon_5.abf, sweep 1 of 9, _Ipatch]");
    // The ending in capitals is recognized as well, and the caption keeps its spelling. The 200
    // samples are those of the first sweep, not of both together.
    EXPECT_TRUE(drop({WriteNwbRecording("cell.NWB", {Relaxation(), Relaxation()})}));
    EXPECT_EQ(window->Doc().Samples.size(), 200u);
    EXPECT_EQ(window->windowTitle(), "Korvelin - [cell.NWB, sweep 1 of 2, electrode]");
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
}

} // namespace
} // namespace korvelin::test
