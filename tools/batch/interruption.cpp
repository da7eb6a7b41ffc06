// Marking a run over many recordings as interrupted, and ending it by its signal afterwards.
#include "interruption.h"

#include <csignal>
#include <cstdlib>

#include <pthread.h>

#include "output/output_registry.h"

namespace korvelin::batch {
namespace {

// Turns the first of three signals into a flag that workers can poll, and later lets that signal
// end the process. The constructor installs a handler that only stores into two atomics, which
// outlive an Interruption object. Restore comes before the table is written, EndBy last, with the
// number from Signal.
constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> interruptedBy{0};
std::atomic<bool> stop{false};

void MarkInterrupted(int signal) {
    int none = 0;
    // The exchange succeeds only from 0, so SIGINT followed by SIGTERM still leaves SIGINT here.
    interruptedBy.compare_exchange_strong(none, signal);
    stop.store(true);
}

void SetAction(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

} // namespace

Interruption::Interruption() {
    for (int i = 0; i < 3; ++i) {
        struct sigaction current {};
        // A signal ignored at start, as nohup does with SIGHUP, stays ignored.
        if (::sigaction(Signals[i], nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
            SetAction(Signals[i], MarkInterrupted);
            installed_[i] = true;
        }
    }
}

void Interruption::Restore() {
    for (int i = 0; i < 3; ++i) {
        if (installed_[i]) {
            SetAction(Signals[i], SIG_DFL);
            installed_[i] = false;
        }
    }
    UndoPendingOutputsOnSignals();
}

int Interruption::Signal() {
    return interruptedBy.load();
}

const std::atomic<bool>* Interruption::StopFlag() {
    return &stop;
}

void Interruption::EndBy(int signal) {
    SetAction(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // If the signal were still blocked, raise would leave it pending and return.
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal); // not reached: the signal ends the program
}

const char* SignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

} // namespace korvelin::batch
