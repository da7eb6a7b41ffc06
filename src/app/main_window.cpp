// MainWindow: construction, child controls, menu, accelerators, dispatch and redrawing.
#include "app/main_window.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/results_window.h"
#include "app/window_layout.h"
#include "document/message_texts.h"
#include "document/settings_check.h"
#include "document/settings_file.h"
#include "graphics/ansi_text.h"
#include "graphics/surface.h"
#include "print/print_report.h"
#include "resources/main_resources.h"
#include "widgets/message_box.h"

namespace korvelin {

namespace {

// The layout tables give left, top, width and height, the order this QRect constructor takes; a
// right or bottom edge passed here would be read as a size.
QRect ToQRect(const ChildPlace& place) {
    return QRect(place.X, place.Y, place.Width, place.Height);
}

// Covers just the keys listed here. An accelerator table entry with another key comes out as
// Key_unknown, so a new key needs its case here as well as its table entry.
Qt::Key QtKeyOf(VirtualKey key) {
    switch (key) {
    case VirtualKey::A:
        return Qt::Key_A;
    case VirtualKey::C:
        return Qt::Key_C;
    case VirtualKey::D:
        return Qt::Key_D;
    case VirtualKey::G:
        return Qt::Key_G;
    case VirtualKey::P:
        return Qt::Key_P;
    case VirtualKey::T:
        return Qt::Key_T;
    case VirtualKey::V:
        return Qt::Key_V;
    case VirtualKey::X:
        return Qt::Key_X;
    case VirtualKey::Y:
        return Qt::Key_Y;
    case VirtualKey::F1:
        return Qt::Key_F1;
    case VirtualKey::F2:
        return Qt::Key_F2;
    case VirtualKey::F3:
        return Qt::Key_F3;
    case VirtualKey::F5:
        return Qt::Key_F5;
    }
    return Qt::Key_unknown;
}

// A shortcut for the menu to show. Its context is the item's own widget, the menu: it acts
// only while that menu is open, and runs the item then; the window's shortcuts handle the
// key at all other times, as they did before.
void ShowKey(QAction& action, const QKeySequence& key) {
    action.setShortcutContext(Qt::WidgetShortcut);
    action.setShortcut(key);
}

// F1 carries a command of its own that nothing handles; it opens the help index, as the
// menu item of that command names F1 as its key.
int CommandOfKey(int command) {
    // ShowKeyOf and CreateAccelerators both go through this mapping, so the key shown in the menu
    // and the command that key runs cannot drift apart.
    return command == CmHelpKey ? CmHelpIndex : command;
}

// The error_code overload does not throw. On failure the result is empty, and the constructor then
// passes that empty directory to ReadSettings and keeps it as StartDirectory.
std::string CurrentDirectory() {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string() : current.string();
}

// A default size for a new window: three quarters of the screen, as a window system places
// a new overlapped window.
QSize DefaultWindowSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return QSize(1024, 720);
    }
    const QSize available = screen->availableSize();
    // Multiplying before dividing keeps the rounding loss under one pixel: a width of 1366 gives
    // 4098 / 4 = 1024, while dividing first would give 341 * 3 = 1023.
    return QSize(available.width() * 3 / 4, available.height() * 3 / 4);
}

// Shows the first accelerator key of `command` in the shortcut column of its menu item, unless
// the item's text names a key already (File's F2, F3, F5 and Help's F1).
void ShowKeyOf(QAction& action, int command, const QString& text) {
    for (const Accelerator& entry : MainAccelerators().Entries) {
        const QKeySequence key(QtKeyOf(entry.Key));
        // The space before the key name makes it match as a word of its own: for F2 the text must
        // end in " F2". A match moves on to the later entries, so a second key of the same command
        // could still be shown.
        if (CommandOfKey(entry.Command) != command ||
            text.endsWith(QLatin1Char(' ') + key.toString())) {
            continue;
        }
        ShowKey(action, key);
        return;
    }
}

} // namespace

// The order of the steps matters. The frames, labels and buttons are children of surface_, so it
// exists before CreateChildControls; SetUpWindow checks menu items that CreateMenu has registered
// and builds the pens from settings that have been read by then.
MainWindow::MainWindow() : printDialogRec_(std::make_unique<PrintDialogRec>()) {
    setWindowTitle(QStringLiteral("Korvelin"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/ICON_1.png")));
    CreateMenu();
    surface_ = new Surface(this);
    setCentralWidget(surface_);
    CreateChildControls();

    const std::string current = CurrentDirectory();
    const bool settingsRead = ReadSettings(document_, current);
    // Encoded before the user can change a setting, so the log's provenance holds the record that
    // the session started from.
    logProvenance_.Started(EncodeSettings(document_.Header, document_.GraphSettings));
    document_.ParseRangesAfresh();
    document_.StartDirectory = current;
    // Converted from ANSI to UTF-8. It is empty when no directory was kept, and PrintReport then
    // falls back to StartDirectory.
    fileDialogDir_ = FromAnsi(document_.GraphSettings.FileDialogDir.View()).toStdString();

    CreateAccelerators();
    ConnectSurface();
    SetUpWindow();
    resultsWindow_ = new ResultsWindow(this, resultsLog_, fileDialogDir_);
    setAcceptDrops(true);
    resize(DefaultWindowSize());
    if (settingsRead) {
        SayRefusedSettings();
    }
}

// The window takes a settings record as it stands, as it always has; values that its dialogs
// would refuse (a damaged or zero-filled record) are said once, when the window has appeared.
void MainWindow::SayRefusedSettings() {
    const std::vector<std::string> refused = RefusedSettingsValues(document_.GraphSettings);
    if (refused.empty()) {
        return;
    }
    std::string text = std::string(SettingsFileName) +
                       " holds values that the dialogs would refuse; they are used as they "
                       "stand:";
    for (const std::string& value : refused) {
        text += "\n" + value;
    }
    // A zero timer fires from the event loop, after this constructor has returned; a message box
    // opened directly would hold up the window's own appearance. The text is captured by copy
    // because the local is gone by then, and `this` as context cancels the call if the window is
    // destroyed first.
    QTimer::singleShot(0, this, [this, text] {
        ShowMessageBox(this, text, MessageCaption, MessageIcon::Exclamation);
    });
}

// The results window refers to the log and the dialog folder, members that are gone by the
// time QWidget's destructor deletes the children: it goes first.
MainWindow::~MainWindow() {
    // A deleted child takes itself off its parent's list, so the later clean-up by Qt does not
    // delete it twice.
    delete resultsWindow_;
}

// Looks up with find, since operator[] would add a null entry for an unknown id. Callers get
// nullptr for such an id and have to test for it.
QLabel* MainWindow::StatusField(int id) const {
    const auto found = statusFields_.find(id);
    return found == statusFields_.end() ? nullptr : found->second;
}

QPushButton* MainWindow::ToolButton(int id) const {
    const auto found = toolButtons_.find(id);
    return found == toolButtons_.end() ? nullptr : found->second;
}

QAction* MainWindow::MenuAction(int command) const {
    const auto found = menuActions_.find(command);
    return found == menuActions_.end() ? nullptr : found->second;
}

// Walks the menu table two levels deep, popups and their items. Each item with a command is wired
// to Dispatch and registered in menuActions_, where later steps find it by command number.
void MainWindow::CreateMenu() {
    for (const MenuItem& popup : MainMenu().Popups) {
        QMenu* menu = menuBar()->addMenu(FromAnsi(popup.Text));
        for (const MenuItem& item : popup.Children) {
            if (item.Separator) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(FromAnsi(item.Text));
            // Copied to a local for the lambda to capture by value, as the lambda lives on after
            // the loop's `item` has gone.
            const int command = item.Command;
            ShowKeyOf(*action, command, action->text());
            connect(action, &QAction::triggered, this,
                    [this, command] { Dispatch(CommandSource::Command, command); });
            // A command listed twice would keep just its later item here, and MenuAction would
            // return that one.
            menuActions_[command] = action;
        }
    }
    for (const int option : {CmAverageValues, CmFourierAnalysis}) {
        // Only a checkable action can show a mark, so this precedes SetUpWindow. Qt flips the mark
        // on a click before it emits triggered, so the mark may already differ from
        // EvaluationOption when the handler runs. Both commands must be in the menu table.
        menuActions_[option]->setCheckable(true);
    }
    // Items beyond the menu's own come last in their popup, each below a line of its own: the
    // results log in Options, the sweep and channel dialog in Range.
    const struct {
        int Beside;
        const char* Text;
        int Command;
        Qt::Key Key;
    } added[] = {{CmAverageValues, "Results &log", CmResultsLog, Qt::Key_L},
                 {CmDescription, "S&weep and channel...", CmSweepChannel, Qt::Key_W}};
    for (const auto& item : added) {
        // An action made by QMenu::addAction has that menu as its parent, so a known neighbour
        // leads to the popup without searching by title. The neighbours must therefore be
        // registered before this loop.
        auto* popup = qobject_cast<QMenu*>(menuActions_[item.Beside]->parent());
        popup->addSeparator();
        QAction* action = popup->addAction(QString::fromLatin1(item.Text));
        const int command = item.Command;
        connect(action, &QAction::triggered, this,
                [this, command] { Dispatch(CommandSource::Command, command); });
        menuActions_[command] = action;
        ShowKey(*action, QKeySequence(item.Key));
    }
    // No recording of sweeps is open yet, so the item just added starts greyed.
    EnableSweepChannelItem();
}

void MainWindow::CreateAccelerators() {
    for (const Accelerator& entry : MainAccelerators().Entries) {
        // These window-wide shortcuts do the work of the keys, while those set by ShowKey serve
        // the menu. Both end in the same Dispatch call.
        auto* shortcut = new QShortcut(QKeySequence(QtKeyOf(entry.Key)), this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(true);
        const int command = CommandOfKey(entry.Command);
        connect(shortcut, &QShortcut::activated, this,
                [this, command] { Dispatch(CommandSource::Command, command); });
    }
    // L is not taken from the accelerator table. The same key is written in CreateMenu for the
    // menu to show, so a change has to be made in both places; the same holds for W below.
    auto* results = new QShortcut(QKeySequence(Qt::Key_L), this);
    results->setContext(Qt::WindowShortcut);
    connect(results, &QShortcut::activated, this,
            [this] { Dispatch(CommandSource::Command, CmResultsLog); });
    const std::pair<Qt::Key, int> sweepKeys[] = {{Qt::Key_PageDown, CmNextSweep},
                                                 {Qt::Key_PageUp, CmPreviousSweep},
                                                 {Qt::Key_Home, CmFirstSweep},
                                                 {Qt::Key_End, CmLastSweep},
                                                 {Qt::Key_W, CmSweepChannel}};
    for (const auto& sweepKey : sweepKeys) {
        auto* shortcut = new QShortcut(QKeySequence(sweepKey.first), this);
        shortcut->setContext(Qt::WindowShortcut);
        const int command = sweepKey.second; // clang 14 captures no structured binding
        connect(shortcut, &QShortcut::activated, this,
                [this, command] { Dispatch(CommandSource::Command, command); });
    }
}

void MainWindow::CreateChildControls() {
    // Qt stacks later siblings above earlier ones. The frames come first so that the labels and
    // buttons placed within them lie on top.
    for (const ChildPlace& place : StatusFramePlaces) {
        auto* frame = new QFrame(surface_);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(1);
        QPalette palette = frame->palette();
        // A plain frame draws its lines in the WindowText colour; setting it keeps them black
        // whatever the desktop theme.
        palette.setColor(QPalette::WindowText, Qt::black);
        frame->setPalette(palette);
        frame->setGeometry(ToQRect(place));
    }
    for (const StatusFieldPlace& field : StatusFieldPlaces) {
        auto* label = new QLabel(surface_);
        label->setObjectName(QString::number(field.Id));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Without this, QLabel guesses the format, and a text that looks like markup would be
        // rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(ToQRect(field.Place));
        statusFields_[field.Id] = label;
    }
    for (const ToolButtonPlace& button : ToolButtonPlaces) {
        auto* push = new QPushButton(FromAnsi(button.Caption), surface_);
        push->setObjectName(QString::number(button.Id));
        push->setAutoDefault(false);
        push->setDefault(false);
        // A click on a tool button leaves the keyboard focus where it was.
        push->setFocusPolicy(Qt::NoFocus);
        push->setGeometry(ToQRect(button.Place));
        const int id = button.Id;
        // Buttons dispatch as Control, not Command, so the command table looks up their ids apart
        // from menu command numbers.
        connect(push, &QPushButton::clicked, this,
                [this, id] { Dispatch(CommandSource::Control, id); });
        toolButtons_[id] = push;
    }
}

void MainWindow::ConnectSurface() {
    // Each callback below captures a copy of this lambda, which holds just `this`; a reference to
    // the local would dangle once the function returns.
    auto event = [this](WindowEvent number, WindowMessage message) {
        Dispatch(CommandSource::Message, number, message);
    };
    surface_->OnResize = [event](int width, int height) {
        event(EvSize, WindowMessage{.Width = width, .Height = height});
    };
    // Painting bypasses the command table, so OnDispatch is not told of it.
    surface_->OnPaint = [this](Canvas& canvas) { PaintPlot(canvas); };
    surface_->OnClickActivate = [event] {
        event(EvActivate, WindowMessage{.ClickActivated = true});
    };
    surface_->OnLeftButtonDown = [event](int x, int y) {
        event(EvLeftButtonDown, WindowMessage{.X = x, .Y = y});
    };
    surface_->OnLeftDoubleClick = [event](int x, int y) {
        event(EvLeftButtonDoubleClick, WindowMessage{.X = x, .Y = y});
    };
    surface_->OnRightButtonDown = [event](int x, int y) {
        event(EvRightButtonDown, WindowMessage{.X = x, .Y = y});
    };
    surface_->OnRightButtonUp = [event](int x, int y) {
        event(EvRightButtonUp, WindowMessage{.X = x, .Y = y});
    };
    surface_->OnMouseMove = [event](int x, int y, bool rightButtonHeld) {
        event(EvMouseMove, WindowMessage{.X = x, .Y = y, .RightButtonHeld = rightButtonHeld});
    };
}

void MainWindow::SetUpWindow() {
    RebuildPens();
    const std::int16_t option = document_.GraphSettings.EvaluationOption;
    // The two marks follow EvaluationOption; a value that is neither of the two leaves both items
    // unchecked.
    menuActions_[CmAverageValues]->setChecked(option == EvaluateAverages);
    menuActions_[CmFourierAnalysis]->setChecked(option == EvaluateFourier);
    document_.FirstMark = PointMark{};
    document_.SecondMark = PointMark{};
    document_.FirstPicked = false;
    document_.SecondPicked = false;
    document_.Zoomed = false;
}

void MainWindow::RebuildPens() {
    // The pens are built once and kept, so changed settings reach them only when this runs again,
    // before the next paint.
    pens_ = MakePlotPens(document_.GraphSettings);
}

// Menu items, shortcuts, tool buttons and the surface's events other than painting all come
// through here. Those without mouse or size data pass no message, so their handlers receive a
// default one. An unbound number returns false without calling OnDispatch.
bool MainWindow::Dispatch(CommandSource source, int number, const WindowMessage& message) {
    const CommandEntry* entry = FindCommand(source, number);
    if (entry == nullptr) {
        return false;
    }
    if (OnDispatch) {
        OnDispatch(source, number);
    }
    (this->*(entry->Handler))(message);
    return true;
}

void MainWindow::PaintPlot(Canvas& canvas) {
    Paint(document_, canvas, pens_, plotState_, curveExtents_);
    // Each repaint blanks the value fields, so a handler that redraws and shows values has to
    // redraw first and set the texts afterwards.
    ClearValueFields();
}

// Paints straight onto the surface's canvas instead of waiting for a paint event, so the new plot
// is visible when this returns.
void MainWindow::RedrawNow() {
    RasterCanvas canvas = surface_->Context();
    PaintPlot(canvas);
    surface_->ShowNow();
}

void MainWindow::ClearValueFields() {
    for (const int id : ValueFieldIds) {
        // Every id in ValueFieldIds must also be in StatusFieldPlaces: there is no null test here,
        // unlike in SetStatusText.
        statusFields_[id]->clear();
    }
}

void MainWindow::SetStatusText(int id, std::string_view ansi) {
    QLabel* label = StatusField(id);
    if (label == nullptr) {
        return;
    }
    label->setText(FromAnsi(ansi));
    // setText alone only schedules a repaint; this draws the label now, even if the caller goes on
    // working before the event loop runs again.
    label->repaint();
}

} // namespace korvelin
