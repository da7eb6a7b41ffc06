// The progress line of a run over many recordings on a terminal: recordings done of all, the
// rate and the time left, redrawn in place at most ten times a second and cleared at the end.
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>

namespace korvelin::batch {

class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    // Draws nothing at all unless `shown`.
    ProgressLine(std::ostream& terminal, std::size_t total, bool shown, Clock::time_point start);

    // Counts one recording done at `now`; redraws when a tenth of a second has passed since
    // the line was last drawn.
    void Done(Clock::time_point now);
    // Removes the line, so that a message can be written on a clean line (or the run ends);
    // the next Done draws it again.
    void Clear();

    // The line's text after `done` of `total` in `elapsed`.
    static std::string Text(std::size_t done, std::size_t total, Clock::duration elapsed);

private:
    std::ostream& terminal_;
    std::size_t total_;
    bool shown_;
    Clock::time_point start_;
    Clock::time_point lastDrawn_{};
    bool drawn_ = false;
    bool everDrawn_ = false;
    std::size_t done_ = 0;
};

} // namespace korvelin::batch
