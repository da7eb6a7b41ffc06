// The main() of the tests that need Qt: a headless application with the keyboard state.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/keyboard_state.h"

int main(int argc, char** argv) {
    // Test discovery passes no environment, so the tests choose the headless platform here.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    korvelin::KeyboardState::Instance().Install(application);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
