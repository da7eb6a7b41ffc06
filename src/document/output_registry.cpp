// The pending names of the output writer, in a list that a signal handler can walk: entries
// are never freed, only reused, and each is published by one atomic state change, so the
// handler sees either a complete entry or none. There is no limit on how many there are.
#include "document/output_registry.h"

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

// Undoes, then lets the signal do what it would have done (the handler is reset on entry).
void UndoAndEnd(int signal) {
    UndoPendingOutputs();
    ::raise(signal);
}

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

void UndoPendingOutputsOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN ||
            current.sa_handler == UndoAndEnd) {
            continue;
        }
        struct sigaction undo {};
        undo.sa_handler = UndoAndEnd;
        undo.sa_flags = SA_RESETHAND;
        sigemptyset(&undo.sa_mask);
        ::sigaction(signal, &undo, nullptr);
    }
}

} // namespace korvelin
