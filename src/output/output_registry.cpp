// The pending names of the output writer, in a list that a signal handler can walk: entries
// are never freed, only reused, and each is published by one atomic state change, so the
// handler sees either a complete entry or none. There is no limit on how many there are.
#include "output/output_registry.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace korvelin {

namespace {
enum EntryState : int { Free, Busy, Live };
}

struct Entry {
    std::atomic<int> State{Busy};
    std::atomic<int> Kind{0};
    std::atomic<char*> Path{nullptr};
    std::atomic<char*> Target{nullptr};
    Entry* Next = nullptr;
};

namespace {

static_assert(std::atomic<char*>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

std::atomic<Entry*> entries{nullptr};

// How many threads are changing entries or making a group of outputs final, or -1 once a
// signal's undo has begun. The undo waits until none is, so that it never meets a group half
// final or an entry half freed in another thread; none starts once it has begun.
std::atomic<int> busyThreads{0};
std::atomic<int> deferredSignal{0}; // a signal that came while a thread was busy

// Undoes, then lets the signal do what it would have done.
void UndoAndEnd(int signal) {
    UndoPendingOutputs();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr); // a handler runs with its signal blocked
    ::raise(signal);
}

void OnUndoSignal(int signal) {
    deferredSignal.store(signal);
    int idle = 0;
    if (busyThreads.compare_exchange_strong(idle, -1)) {
        UndoAndEnd(signal);
    }
    // Otherwise the last busy thread undoes and ends when it leaves.
}

void EnterBusy() {
    int busy = busyThreads.load();
    for (;;) {
        if (busy < 0) {
            for (;;) {
                ::pause(); // the undo has begun and ends the program
            }
        }
        if (busyThreads.compare_exchange_weak(busy, busy + 1)) {
            return;
        }
    }
}

void LeaveBusy() {
    if (busyThreads.fetch_sub(1) != 1) {
        return;
    }
    const int signal = deferredSignal.load();
    int idle = 0;
    if (signal != 0 && busyThreads.compare_exchange_strong(idle, -1)) {
        UndoAndEnd(signal);
    }
}

// Busy for its lifetime.
struct BusyScope {
    BusyScope() { EnterBusy(); }
    ~BusyScope() { LeaveBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

char* Copy(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// A free entry, now Busy: a reused one, or a new one put at the head of the list.
Entry* ClaimEntry() {
    for (Entry* entry = entries.load(); entry != nullptr; entry = entry->Next) {
        int expected = Free;
        if (entry->State.compare_exchange_strong(expected, Busy)) {
            return entry;
        }
    }
    Entry* entry = new Entry;
    entry->Next = entries.load();
    while (!entries.compare_exchange_weak(entry->Next, entry)) {
    }
    return entry;
}

void ReleaseEntry(Entry* entry) {
    entry->State.store(Busy);
    delete[] entry->Path.exchange(nullptr);
    delete[] entry->Target.exchange(nullptr);
    entry->State.store(Free);
}

} // namespace

PendingOutput::PendingOutput(PendingKind kind, const std::string& path, const std::string& target) {
    const BusyScope busy;
    Entry* entry = ClaimEntry();
    entry->Kind.store(static_cast<int>(kind));
    entry->Path.store(Copy(path));
    entry->Target.store(Copy(target));
    entry->State.store(Live);
    entry_ = entry;
}

PendingOutput::~PendingOutput() {
    Forget();
}

PendingOutput::PendingOutput(PendingOutput&& other) noexcept : entry_(other.entry_) {
    other.entry_ = nullptr;
}

PendingOutput& PendingOutput::operator=(PendingOutput&& other) noexcept {
    if (this != &other) {
        Forget();
        entry_ = other.entry_;
        other.entry_ = nullptr;
    }
    return *this;
}

void PendingOutput::Forget() {
    if (entry_ != nullptr) {
        const BusyScope busy;
        ReleaseEntry(entry_);
        entry_ = nullptr;
    }
}

void UndoPendingOutputs() {
    for (Entry* entry = entries.load(); entry != nullptr; entry = entry->Next) {
        if (entry->State.load() != Live) {
            continue;
        }
        const char* path = entry->Path.load();
        switch (static_cast<PendingKind>(entry->Kind.load())) {
        case PendingKind::Temporary:
        case PendingKind::Created:
            ::unlink(path);
            break;
        case PendingKind::Previous:
            // Before the target is replaced both names are links to the same file, and
            // rename then leaves both: the kept one is removed after it.
            if (::rename(path, entry->Target.load()) == 0) {
                ::unlink(path);
            }
            break;
        }
    }
}

namespace {

// Every signal whose default action ends the program and that another process sends as a
// request or a warning (batch schedulers send SIGUSR1, SIGXCPU or SIGALRM before they kill),
// with the real-time signals. The faults of the program itself (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT, SIGSYS, SIGTRAP) are left alone: after one, nothing the program holds can
// be trusted.
constexpr int FixedUndoSignals[] = {
    SIGINT,    SIGTERM, SIGHUP,  SIGPIPE, SIGQUIT,   SIGUSR1, SIGUSR2,
    SIGALRM,   SIGXCPU, SIGXFSZ, SIGPROF, SIGVTALRM, SIGPOLL, SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

template <typename Visit> void ForEachUndoSignal(Visit visit) {
    for (const int signal : FixedUndoSignals) {
        visit(signal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        visit(signal);
    }
}

} // namespace

void UndoPendingOutputsOnSignals() {
    ForEachUndoSignal([](int signal) {
        struct sigaction current {};
        // A signal the program was started ignoring, or one that has a handler already,
        // keeps what it does.
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO) != 0) {
            return;
        }
        struct sigaction undo {};
        undo.sa_handler = OnUndoSignal;
        sigemptyset(&undo.sa_mask);
        ::sigaction(signal, &undo, nullptr);
    });
}

SignalsHeldBack::SignalsHeldBack() {
    sigset_t held;
    sigemptyset(&held);
    ForEachUndoSignal([&](int signal) { sigaddset(&held, signal); });
    pthread_sigmask(SIG_BLOCK, &held, &saved_);
    EnterBusy();
}

// A signal that came meanwhile, to this thread or another, is handled on leaving.
SignalsHeldBack::~SignalsHeldBack() {
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    LeaveBusy();
}

} // namespace korvelin
