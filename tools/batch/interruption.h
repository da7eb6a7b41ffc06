// How a run over many recordings with a table ends on SIGINT, SIGTERM or SIGHUP: the
// recordings finished stay, the ones in progress are not put in place, and the table is
// written with every row before the signal ends the program as it would have.
#pragma once

#include <atomic>

namespace korvelin::batch {

class Interruption {
public:
    // From now on those three signals (unless the program was started ignoring them) only
    // mark the run as interrupted.
    Interruption();
    // Gives the signals back to the undo of the output writer, so that a signal while the
    // table is written undoes it and ends the program.
    void Restore();
    ~Interruption() { Restore(); }
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    // The signal that interrupted the run, or 0.
    static int Signal();
    // Set once a signal has interrupted the run: the workers then take no further recording.
    static const std::atomic<bool>* StopFlag();

    // Ends the program by `signal`, as it would have ended without this.
    [[noreturn]] static void EndBy(int signal);

private:
    bool installed_[3] = {};
};

// "SIGTERM" for the signals above, else "signal N".
const char* SignalName(int signal);

} // namespace korvelin::batch
