// Helpers shared by the tests that need Qt; their main() comes from test_main_qt.cpp.
#pragma once

#include <QImage>
#include <QString>

#include <chrono>
#include <functional>

#include "document/colour.h"
#include "widgets/scripted_common_dialogs.h"
#include "widgets/template_dialog.h"

namespace korvelin::test {

// The plain colours that the canvas and plot tests draw with and look for.
namespace colours {
constexpr Colour White = Rgb(255, 255, 255);
constexpr Colour Black = Rgb(0, 0, 0);
constexpr Colour Red = Rgb(255, 0, 0);
constexpr Colour Green = Rgb(0, 160, 0);
constexpr Colour Blue = Rgb(0, 0, 255);
} // namespace colours

// An RGB32 image of one colour, for canvas tests on a few pixels.
QImage FilledImage(int width, int height, Colour colour);
// A picture with no two neighbours alike, to see inversions and their undoing.
QImage StripedImage(int width, int height);
// `image` at a device pixel ratio of `ratio`: each pixel becomes a ratio x ratio block.
QImage BlownUp(const QImage& image, int ratio);

// Lets Qt deliver what is posted and paint what is pending.
void ProcessEvents();

// Dialogs. Every test starts with fresh scripted common dialogs, message boxes recorded in
// MessageBoxLog and no dialog actions, and fails when it ends with a dialog still open, a
// WhenDialogOpens action unused, a scripted answer unused or a common dialog unanswered. A
// dialog left open longer than the dialog timeout is closed as by Cancel and fails the test.

// Called once by the test main().
void InstallDialogSupport();

// The common dialogs installed for the running test.
ScriptedCommonDialogs& ScriptedDialogs();

// `action` runs on the next template dialog that opens, once it is shown; actions queued for
// several dialogs run in order, one per dialog.
void WhenDialogOpens(std::function<void(TemplateDialog&)> action);

// Clicks the button with this id, as the mouse would.
void PressButton(TemplateDialog& dialog, int id);
// A key pressed and released on the control that has the focus (Qt::Key_Escape,
// Qt::Key_Return).
void PressKey(TemplateDialog& dialog, Qt::Key key,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Replaces the edit's text by typing `text` key by key, so the edit's limits apply;
// '\n' is Enter and '\t' is Tab.
void TypeInto(TemplateDialog& dialog, int id, const QString& text);

// The watchdog: how long a dialog may stay open in this test (5 s unless set), and a test of
// a forgotten dialog announcing that the next closure is what it expects.
void SetDialogTimeout(std::chrono::milliseconds timeout);
void ExpectForgottenDialog();
int ForgottenDialogsClosed(); // in this test

} // namespace korvelin::test

namespace korvelin {
// The dialog helpers are also reachable without the namespace of the test helpers.
using test::PressButton;
using test::PressKey;
using test::ScriptedDialogs;
using test::TypeInto;
using test::WhenDialogOpens;
} // namespace korvelin
