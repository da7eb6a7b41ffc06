// korvelin-help-pictures: makes the manual's pictures from the program itself. It opens the
// example recording in a real main window (offscreen), evaluates it as a user would with the
// mouse, and saves the window, a dialog or the results log as PNG files, so the pictures can
// be made again whenever the window changes.
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/command_table.h"
#include "app/main_window.h"
#include "app/results_window.h"
#include "graphics/surface.h"
#include "input/keyboard_state.h"
#include "interaction/picking.h"
#include "widgets/scripted_common_dialogs.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

struct Pictures {
    QDir Out;
    bool Failed = false;

    void Save(QWidget& widget, const QString& name) {
        if (!widget.grab().save(Out.filePath(name))) {
            std::cerr << "Cannot write " << Out.filePath(name).toStdString() << "\n";
            Failed = true;
        }
    }
};

void Settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

// The middle of the pixel column whose click picks the sample nearest to `index` (a column
// spans several samples of a long recording).
QPoint PointPicking(MainWindow& window, int index) {
    const Document& doc = window.Doc();
    int best = doc.PlotRect.Left + 1;
    for (int x = best; x < doc.PlotRect.Right; ++x) {
        if (std::abs(PickSample(doc, x) - index) < std::abs(PickSample(doc, best) - index)) {
            best = x;
        }
    }
    return QPoint(best, (doc.PlotRect.Top + doc.PlotRect.Bottom) / 2);
}

void SendMouse(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(at), target.mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
    QApplication::sendEvent(&target, &event);
}

void Click(MainWindow& window, int sample, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPoint at = PointPicking(window, sample);
    SendMouse(window.ClientSurface(), QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
    SendMouse(window.ClientSurface(), QEvent::MouseButtonRelease, at, Qt::LeftButton, modifiers);
    Settle();
}

void OpenRecording(MainWindow& window, ScriptedCommonDialogs& dialogs, const fs::path& file) {
    FileDialogResult answer;
    answer.Confirmed = true;
    answer.Path = file.string();
    answer.Title = file.filename().string();
    answer.LastDirectory = file.parent_path().string();
    dialogs.QueueOpen(answer);
    window.Dispatch(CommandSource::Command, CmOpen);
    Settle();
}

// The settings of the README's walk through the example: 51 reference and analytical points
// and a conductance axis of 0 to 100 nS, as the Analysis and conductance axis dialogs set them.
void UseExampleSettings(MainWindow& window) {
    Document& doc = window.Doc();
    doc.GraphSettings.ReferencePoints = 51;
    doc.GraphSettings.AnalyticalPoints = 51;
    doc.ConductanceRangeText() = RangeTexts{FixedText<21>("0"), FixedText<21>("100 nS")};
    doc.ParseAllRanges();
    window.RedrawNow();
    Settle();
}

// Runs `command`, which opens a modal dialog, and saves the dialog after `delay` ms (the graph
// setup draws its preview half a second after opening), then closes it with Cancel.
void SaveDialog(Pictures& pictures, MainWindow& window, int command, const QString& name,
                int delay = 100) {
    QTimer::singleShot(delay, [&pictures, name] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            pictures.Save(*dialog, name);
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        }
    });
    window.Dispatch(CommandSource::Command, command);
    Settle();
}

void MakePictures(Pictures& pictures, const fs::path& example, const QSize& client) {
    auto scripted = std::make_unique<ScriptedCommonDialogs>();
    ScriptedCommonDialogs& dialogs = *scripted;
    SetDialogs(std::move(scripted));

    MainWindow window;
    window.show();
    window.resize(window.size() - window.ClientSurface().size() + client);
    Settle();
    OpenRecording(window, dialogs, example);
    pictures.Save(window, "opened.png");

    UseExampleSettings(window);
    Click(window, 1150, Qt::ControlModifier);
    pictures.Save(window, "conductance.png");
    Click(window, 1400);
    pictures.Save(window, "picked.png");
    Click(window, 2900, Qt::ShiftModifier);
    pictures.Save(window, "averages.png");
    pictures.Save(window, "window.png");

    // The results log holds a row for each of those three clicks.
    window.Dispatch(CommandSource::Command, CmResultsLog);
    window.ResultsLogWindow().resize(760, 170);
    Settle();
    pictures.Save(window.ResultsLogWindow(), "results.png");
    window.ResultsLogWindow().hide();

    const QPoint from = PointPicking(window, 1300) - QPoint(0, 120);
    const QPoint to = PointPicking(window, 2000) + QPoint(0, 60);
    SendMouse(window.ClientSurface(), QEvent::MouseButtonPress, from, Qt::RightButton, {});
    SendMouse(window.ClientSurface(), QEvent::MouseMove, (from + to) / 2, Qt::RightButton, {});
    SendMouse(window.ClientSurface(), QEvent::MouseMove, to, Qt::RightButton, {});
    Settle();
    pictures.Save(window, "zoom.png");
    SendMouse(window.ClientSurface(), QEvent::MouseButtonRelease, from, Qt::RightButton, {});
    window.RedrawNow();
    Settle();

    SaveDialog(pictures, window, CmAnalysis, "analysis.png");
    SaveDialog(pictures, window, CmGraphSetup, "graph_setup.png", 800);
    SaveDialog(pictures, window, CmPageSetup, "page_setup.png");
}

} // namespace
} // namespace korvelin

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Usage: korvelin-help-pictures OUTDIR EXAMPLE.cpt\n";
        return 2;
    }
    QApplication app(argc, argv);
    korvelin::KeyboardState::Instance().Install(app);
    korvelin::Pictures pictures{QDir(QString::fromLocal8Bit(argv[1]))};
    const std::filesystem::path example = std::filesystem::absolute(argv[2]);
    // A folder of its own, so that no settings file changes what the pictures show.
    const std::filesystem::path start = std::filesystem::temp_directory_path();
    std::filesystem::current_path(start);
    korvelin::MakePictures(pictures, example, QSize(860, 560));
    return pictures.Failed ? 1 : 0;
}
