// The main of the benchmarks that run the real window: offscreen without a display, with the
// application and its keyboard state as the program has them.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

#include "input/keyboard_state.h"

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    QApplication application(argc, argv);
    korvelin::KeyboardState::Instance().Install(application);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
