// The progress line of a run over many recordings.
#include "progress_line.h"

#include <cstdio>
#include <ostream>

namespace korvelin::batch {

namespace {

// Counts finished recordings and redraws one terminal line with the average rate since the start
// and the time left it implies. Done draws and Clear erases; both change plain members without a
// lock, so concurrent callers must serialise them.
constexpr auto RedrawInterval = std::chrono::milliseconds(100);

// Back to the start of the line, and the line erased.
constexpr std::string_view ClearLine = "\r\x1b[K";

std::string Duration(double seconds) {
    // Rounding comes before the unit is chosen, so 59.6 becomes 60 and prints as 1 min 00 s, not
    // 60 s.
    const long long whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (whole < 60) {
        std::snprintf(text, sizeof text, "%lld s", whole);
    } else if (whole < 3600) {
        std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld h %02lld min", whole / 3600, whole / 60 % 60);
    }
    return text;
}

} // namespace

ProgressLine::ProgressLine(std::ostream& terminal, std::size_t total, bool shown,
                           Clock::time_point start)
    : terminal_(terminal), total_(total), shown_(shown), start_(start) {}

std::string ProgressLine::Text(std::size_t done, std::size_t total, Clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    std::string text =
        "korvelin-batch: " + std::to_string(done) + "/" + std::to_string(total) + " recordings";
    // Keeps both divisions below away from zero. With 10 of 40 done in 5 s, the rate is 2.0/s and
    // the other 30 need 15 s.
    if (done == 0 || seconds <= 0) {
        return text;
    }
    const double rate = static_cast<double>(done) / seconds;
    char rateText[32];
    std::snprintf(rateText, sizeof rateText, ", %.1f/s, ", rate);
    return text + rateText + Duration(static_cast<double>(total - done) / rate) + " left";
}

void ProgressLine::Done(Clock::time_point now) {
    ++done_;
    // everDrawn_ stays set after Clear, so the interval still runs from the last draw; the first
    // Done draws without waiting.
    if (!shown_ || (everDrawn_ && now - lastDrawn_ < RedrawInterval)) {
        return;
    }
    terminal_ << ClearLine << Text(done_, total_, now - start_) << std::flush;
    lastDrawn_ = now;
    drawn_ = true;
    everDrawn_ = true;
}

void ProgressLine::Clear() {
    if (drawn_) {
        terminal_ << ClearLine << std::flush;
        drawn_ = false;
    }
}

} // namespace korvelin::batch
