// The socket between this program and a child process that runs HDF5 for it (a reading of an
// NWB file, a helper that makes images): whole sends, and receives bounded by a deadline, so
// that a child that stops answering never holds the program.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <sys/types.h>

namespace korvelin {

using ChildClock = std::chrono::steady_clock;

// A connected pair of stream sockets, closed on exec; false with errno set.
bool MakeChildChannel(int (&ends)[2]);

// In the child, first: it ends with the program, and at once where the program is gone.
void EndWithParent(pid_t parent);

// All of `bytes`; false where the other end has gone (never SIGPIPE).
bool SendAll(int channel, std::span<const std::uint8_t> bytes);

// Waits until the channel can be read, up to `deadline` when there is one.
bool WaitReadable(int channel, const std::optional<ChildClock::time_point>& deadline);

// Exactly `out.size()` bytes.
bool ReceiveAll(int channel, std::span<std::uint8_t> out,
                const std::optional<ChildClock::time_point>& deadline);

// Everything sent until the other end closes; false when the deadline comes first.
bool ReceiveToEnd(int channel, ChildClock::time_point deadline, std::vector<std::uint8_t>& bytes);

} // namespace korvelin
