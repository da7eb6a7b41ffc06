// The names the output writer has put on disk that an unfinished output must not leave
// behind: its temporary files, the files it created and the previous versions it keeps of
// the files it replaced. A signal handler can undo all of them at once.
#pragma once

#include <string>

#include <csignal>

namespace korvelin {

enum class PendingKind {
    Temporary, // `path` is removed
    Created,   // `path` is a new output that has no previous version: it is removed
    Previous   // `path` holds the previous version of `target`: it is renamed back over it
};

// One registered name; undone by UndoPendingOutputs while registered. Copies are not
// allowed: one object is one entry.
class PendingOutput {
public:
    PendingOutput() = default;
    PendingOutput(PendingKind kind, const std::string& path, const std::string& target = {});
    ~PendingOutput(); // forgets the entry without undoing it
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    PendingOutput(PendingOutput&& other) noexcept;
    PendingOutput& operator=(PendingOutput&& other) noexcept;

    bool Registered() const { return entry_ != nullptr; }
    void Forget();

private:
    struct Entry* entry_ = nullptr;
};

// Removes every registered temporary and created file and puts every kept previous version
// back. Only async-signal-safe calls: made for signal handlers (an interrupted program).
void UndoPendingOutputs();

// Makes every signal that ends the program when it arrives from outside (SIGINT, SIGTERM,
// SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, the real-time signals ...) undo the
// pending outputs before it ends the program as it would have. A signal the program was
// started ignoring, or that has a handler, keeps it. May be called any number of times.
void UndoPendingOutputsOnSignals();

// Holds those signals back for its lifetime, so that a group of outputs becomes final as
// one: a signal meanwhile, in this thread or another, is handled after, when there is
// nothing left of the group to undo.
class SignalsHeldBack {
public:
    SignalsHeldBack();
    ~SignalsHeldBack();
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

private:
    sigset_t saved_;
};

} // namespace korvelin
