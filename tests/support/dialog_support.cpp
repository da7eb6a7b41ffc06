// Dialogs in tests: message boxes recorded, common dialogs scripted, template dialogs driven by
// one-shot actions, and a watchdog that closes any dialog a test left open and fails that test.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "support/test_support.h"
#include "widgets/message_box.h"

namespace korvelin::test {
namespace {

// Counted from the watchdog tick that first sees a dialog, not from its opening. OnTestStart puts
// it back, so a SetDialogTimeout lasts for one test.
constexpr std::chrono::milliseconds DefaultDialogTimeout{5000};

// One state shared by the open hook, the watchdog timer, the test listener and the public helpers.
struct DialogSupport {
    ScriptedCommonDialogs* Scripted = nullptr; // owned by the platform's dialog registry
    std::deque<std::function<void(TemplateDialog&)>> OpenActions;
    // Addresses serve only as keys here and are not dereferenced through the map.
    std::map<QDialog*, QElapsedTimer> OpenSince;
    std::chrono::milliseconds Timeout = DefaultDialogTimeout;
    // Counts down as announced dialogs are closed, while ForgottenClosed counts up for announced
    // and unannounced ones alike.
    int ExpectedForgotten = 0;
    int ForgottenClosed = 0;
};

DialogSupport& Support() {
    static DialogSupport support;
    return support;
}

void RunNextOpenAction(TemplateDialog& dialog) {
    auto& actions = Support().OpenActions;
    if (actions.empty()) {
        return; // nobody drives this dialog: the watchdog will close it
    }
    // Taken off the queue before it runs: an action may open a second dialog, whose hook comes
    // back here and must find the next action in front.
    const auto action = std::move(actions.front());
    actions.pop_front();
    action(dialog);
}

std::vector<QDialog*> VisibleDialogs() {
    std::vector<QDialog*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
            dialogs.push_back(dialog);
        }
    }
    return dialogs;
}

// Closes a dialog as its Cancel would, whatever its own handlers do, and reports it.
void CloseForgotten(QDialog* dialog, const char* when) {
    // Read before closing, as the failure message is built after the dialog has ended.
    const std::string title = dialog->windowTitle().toStdString();
    if (auto* templateDialog = dynamic_cast<TemplateDialog*>(dialog)) {
        templateDialog->EndDialog(TemplateDialog::CancelId);
    } else {
        dialog->done(QDialog::Rejected);
    }
    DialogSupport& support = Support();
    ++support.ForgottenClosed;
    // With one dialog expected and two left open, the first closing lowers the count to 0 silently
    // and the second fails the test.
    if (support.ExpectedForgotten > 0) {
        --support.ExpectedForgotten;
        return;
    }
    ADD_FAILURE() << "The dialog \"" << title << "\" was left open " << when
                  << " and closed by the watchdog (drive it with WhenDialogOpens).";
}

// Builds the map anew on each tick from the dialogs visible now, so one that has closed or been
// hidden drops out and would start again from zero. With a timeout of 5000, a dialog first seen at
// one tick is closed at the first tick at least 5000 ms later.
void WatchDialogs() {
    DialogSupport& support = Support();
    std::map<QDialog*, QElapsedTimer> stillOpen;
    for (QDialog* dialog : VisibleDialogs()) {
        const auto known = support.OpenSince.find(dialog);
        QElapsedTimer since;
        if (known == support.OpenSince.end()) {
            since.start();
        } else {
            since = known->second;
        }
        if (since.elapsed() >= support.Timeout.count()) {
            CloseForgotten(dialog, "too long");
        } else {
            stillOpen.emplace(dialog, since);
        }
    }
    support.OpenSince = std::move(stillOpen);
}

void InstallFreshDialogs() {
    auto scripted = std::make_unique<ScriptedCommonDialogs>();
    // Kept before the move, which leaves `scripted` null.
    Support().Scripted = scripted.get();
    SetDialogs(std::move(scripted));
    MessageBoxLog::Enable();
    MessageBoxLog::Taken();
    TemplateDialog::SetOpenHook(RunNextOpenAction);
}

// Every test starts with empty scripts and ends with every dialog it opened closed, every
// scripted answer used and every request answered.
class DialogChecks final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        DialogSupport& support = Support();
        support.OpenActions.clear();
        support.OpenSince.clear();
        support.Timeout = DefaultDialogTimeout;
        support.ExpectedForgotten = 0;
        support.ForgottenClosed = 0;
        InstallFreshDialogs();
    }

    void OnTestEnd(const testing::TestInfo&) override {
        DialogSupport& support = Support();
        // Closing comes before the checks, because it can still lower ExpectedForgotten: an
        // announced dialog that has not yet timed out counts as met.
        for (QDialog* dialog : VisibleDialogs()) {
            CloseForgotten(dialog, "at the end of the test");
        }
        EXPECT_TRUE(support.OpenActions.empty())
            << support.OpenActions.size() << " WhenDialogOpens action(s) found no dialog.";
        EXPECT_EQ(support.ExpectedForgotten, 0) << "An expected forgotten dialog never opened.";
        if (support.Scripted != nullptr) {
            EXPECT_EQ(support.Scripted->Unanswered(), 0)
                << "A common dialog was asked for with no scripted answer queued.";
            EXPECT_EQ(support.Scripted->Pending(), 0) << "Scripted dialog answers were not used.";
        }
        support.OpenActions.clear();
    }
};

// Both events are delivered before this returns. A key the target ignores goes on to its parent
// widgets, so a dialog can see keys sent to its edits.
void SendKey(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

int KeyOf(QChar c) {
    if (c == u'\n') {
        return Qt::Key_Return;
    }
    if (c == u'\t') {
        return Qt::Key_Tab;
    }
    // Qt's codes for printable ASCII are those of the upper-case characters: 'a' (0x61) gives
    // 0x41, Qt::Key_A. Other characters reach an edit through the event's text.
    return c.unicode() < 0x80 ? static_cast<int>(c.toUpper().unicode()) : int{Qt::Key_unknown};
}

} // namespace

// Needs the application object to exist, as the timer becomes its child, and must run before
// ScriptedDialogs() is used.
void InstallDialogSupport() {
    InstallFreshDialogs();
    // GoogleTest owns the listener and calls end events in reverse order of appending, so failures
    // added in OnTestEnd come before the default printer reports the result.
    testing::UnitTest::GetInstance()->listeners().Append(new DialogChecks);
    auto* watchdog = new QTimer(QCoreApplication::instance());
    QObject::connect(watchdog, &QTimer::timeout, watchdog, WatchDialogs);
    // Ticks need a running event loop; the nested loop of a modal dialog serves too.
    watchdog->start(100);
}

ScriptedCommonDialogs& ScriptedDialogs() {
    return *Support().Scripted;
}

// Queue the action before opening the dialog, since a modal one blocks its caller. Actions run in
// queue order, one for each opening.
void WhenDialogOpens(std::function<void(TemplateDialog&)> action) {
    Support().OpenActions.push_back(std::move(action));
}

void PressButton(TemplateDialog& dialog, int id) {
    auto* button = qobject_cast<QAbstractButton*>(dialog.Control(id));
    if (button == nullptr) {
        ADD_FAILURE() << "The dialog has no button " << id;
        return;
    }
    // Qt's click() does nothing on a disabled button, and no failure is reported then.
    button->click();
}

void PressKey(TemplateDialog& dialog, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // The dialog's own focus widget is known even when its window is not active.
    QWidget* target = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
    SendKey(target, key, QString(), modifiers);
}

void TypeInto(TemplateDialog& dialog, int id, const QString& text) {
    QWidget* edit = dialog.Control(id);
    if (qobject_cast<QLineEdit*>(edit) == nullptr &&
        qobject_cast<QPlainTextEdit*>(edit) == nullptr) {
        ADD_FAILURE() << "The dialog has no edit " << id;
        return;
    }
    edit->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->selectAll();
    } else {
        qobject_cast<QPlainTextEdit*>(edit)->selectAll();
    }
    // Removes the selected old content, so an empty `text` leaves the edit empty.
    SendKey(edit, Qt::Key_Backspace, QString(), Qt::NoModifier);
    for (const QChar c : text) {
        SendKey(edit, KeyOf(c), QString(c), Qt::NoModifier);
    }
}

// Applies from the next tick, also to dialogs already open.
void SetDialogTimeout(std::chrono::milliseconds timeout) {
    Support().Timeout = timeout;
}
// Call once for each dialog to be left open; one that is never closed this way fails the test at
// its end.
void ExpectForgottenDialog() {
    ++Support().ExpectedForgotten;
}
int ForgottenDialogsClosed() {
    return Support().ForgottenClosed;
}

} // namespace korvelin::test
