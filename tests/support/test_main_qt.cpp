// The main() of the tests that need Qt: a headless application with the keyboard state, and
// dialogs that tests drive instead of waiting on them.
#include <QApplication>
#include <gtest/gtest.h>

#include "input/keyboard_state.h"
#include "support/test_support.h"

int main(int argc, char** argv) {
    // Test discovery passes no environment, so the tests choose the headless platform here.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    korvelin::KeyboardState::Instance().Install(application);
    testing::InitGoogleTest(&argc, argv);
    korvelin::test::InstallDialogSupport();
    return RUN_ALL_TESTS();
}
