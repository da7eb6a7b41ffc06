// The checks of a recording's header texts and samples, and the ranges chosen from its
// extent.
#include "files/recording_checks.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "document/document.h"
#include "document/windows_ansi.h"
#include "units/readable_range.h"
#include "units/units.h"

namespace korvelin {
namespace {

// Turns option texts and arrays of doubles into header fields and stored samples, or refuses them
// with a message that quotes the text or names the sample. The checks stop at the first problem,
// and a refused current, period or sample array leaves the caller's value alone. A current text
// goes through HeaderTextToAnsi before it is parsed. Samples should pass SamplesFromValues before
// a time range or mean period is taken from them, since both rely on times in order.
std::string WithoutSpaces(std::string_view text) {
    std::string s(text);
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// The shortest text that reads back to `value`, as the caller's own language prints it.
std::string ValueText(double value) {
    char text[32];
    // The shortest form of a double that reads back takes at most 24 characters, so 32 are enough
    // and the question mark is a mere fallback.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

std::string At(std::size_t index, std::string_view quantity) {
    return "sample " + std::to_string(index) + ", " + std::string(quantity);
}

bool StoredValue(double value, std::size_t index, std::string_view quantity, Real& stored,
                 std::string& error) {
    // Tested first so that a NaN or an infinity gets its own message; an empty result from
    // FromExtended can then be reported as a matter of range.
    if (!std::isfinite(value)) {
        error = At(index, quantity) + ": " + ValueText(value) + " is not a finite number";
        return false;
    }
    const std::optional<Real> made = Real::FromExtended(value);
    if (!made) {
        error = At(index, quantity) + ": " + ValueText(value) +
                " is beyond the range of the file's numbers";
        return false;
    }
    stored = *made;
    return true;
}

std::string NotACurrent(std::string_view option, std::string_view text) {
    return std::string(option) + ": " + QuotedText(text) + " is not a current, as in \"1 nA\"";
}

// A bare number of seconds, or a time with its unit ("10 ms").
bool ReadTime(std::string_view text, Real& seconds) {
    const std::string s = WithoutSpaces(text);
    // A bare number is tried first and taken as seconds, so "0.01" ends here, while "10 ms", by
    // now "10ms", goes on to the units.
    if (ReadNumber(s, seconds)) {
        return true;
    }
    AxisRange range;
    // The range parser is borrowed to read a single time: the text stands as the maximum, the end
    // that carries the unit, against a fixed minimum of 0.
    if (!ParseRange("0", s, TimeUnits(), range)) {
        return false;
    }
    seconds = range.Max;
    return true;
}

} // namespace

std::string QuotedText(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

bool HeaderTextToAnsi(std::string_view option, std::string_view utf8, std::size_t maxLength,
                      std::string& ansi, std::string& error) {
    if (!Utf8ToAnsi(utf8, ansi)) {
        error = std::string(option) + ": " + QuotedText(utf8) +
                " holds a character that Windows ANSI (cp1252) does not have";
        return false;
    }
    // cp1252 uses one byte per character, so this byte count is also a character count, which
    // would not hold for the UTF-8 input. A text refused here has already been converted into
    // `ansi`, so callers pass a local string and copy it on success.
    if (ansi.size() > maxLength) {
        error = std::string(option) + ": " + QuotedText(utf8) + " is longer than " +
                std::to_string(maxLength) + " characters";
        return false;
    }
    return true;
}

bool ParsePeriod(std::string_view option, std::string_view text, Real& seconds,
                 std::string& error) {
    Real read;
    if (!ReadTime(text, read)) {
        error = std::string(option) + ": " + QuotedText(text) +
                " is not a time, as in 0.01 or \"10 ms\"";
        return false;
    }
    // A period below the smallest stored number is stored as 0.
    if (!(Extended(read) > 0)) {
        error = std::string(option) + ": " + QuotedText(text) + " is not more than 0";
        return false;
    }
    seconds = read;
    return true;
}

// The parsed values are thrown away; what counts is whether the texts parse. A header with several
// bad texts reports the first in the order time range, potential range, current.
bool CheckHeader(const ExperimentHeader& h, std::string& error) {
    AxisRange range;
    if (!ParseTimeRange(h.TimeRangeText, range)) {
        error = "--time-range: " + QuotedText(h.TimeRangeText.Min.View()) + " to " +
                QuotedText(h.TimeRangeText.Max.View()) +
                " is not a range; the maximum needs a unit, as in \"0\" \"100 s\"";
        return false;
    }
    if (!ParsePotentialRange(h.PotentialRangeText, range)) {
        error = "--potential-range: " + QuotedText(h.PotentialRangeText.Min.View()) + " to " +
                QuotedText(h.PotentialRangeText.Max.View()) +
                " is not a range; the maximum needs a unit, as in \"-80\" \"20 mV\"";
        return false;
    }
    Real amperes;
    if (!ParseCurrent(h.CurrentText.View(), amperes)) {
        error = NotACurrent("--current", h.CurrentText.View());
        return false;
    }
    return true;
}

bool SetCurrentText(std::string_view option, std::string_view utf8, FixedText<21>& field,
                    std::string& error) {
    std::string ansi;
    if (!HeaderTextToAnsi(option, utf8, field.MaxLength, ansi, error)) {
        return false;
    }
    // The parser is given the ANSI form, the same bytes the field will hold, while the message
    // quotes the UTF-8 text the caller passed.
    if (Real amperes; !ParseCurrent(ansi, amperes)) {
        error = NotACurrent(option, utf8);
        return false;
    }
    field.Set(ansi);
    return true;
}

// Runs the real setter on a throwaway field, so the two cannot disagree on what is accepted or how
// a refusal is worded.
bool CheckCurrentText(std::string_view option, std::string_view utf8, std::string& error) {
    FixedText<21> field;
    return SetCurrentText(option, utf8, field, error);
}

bool SamplesFromValues(std::span<const double> times, std::span<const double> potentials,
                       std::vector<Sample>& samples, std::string& error) {
    if (times.size() != potentials.size()) {
        error = "the time has " + std::to_string(times.size()) + " samples and the potential " +
                std::to_string(potentials.size()) + "; both need one value per sample";
        return false;
    }
    // Tested before the vector below is allocated, so an oversized input costs no memory.
    if (times.size() > static_cast<std::size_t>(MaxRecordingSamples)) {
        error = "the recording has " + std::to_string(times.size()) + " samples, more than the " +
                std::to_string(MaxRecordingSamples) + " a recording holds";
        return false;
    }
    std::vector<Sample> made(times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        Sample& s = made[i];
        if (!StoredValue(times[i], i, "time", s.Time, error) ||
            !StoredValue(potentials[i], i, "potential", s.Potential, error)) {
            return false;
        }
        // Order is judged on the stored numbers, so two close times that round to the same number
        // count as equal, and equal times pass. With times 0, 0.2, 0.1 the loop stops at i = 2 and
        // reports 0.1 as earlier than 0.2 of sample 1.
        if (i > 0 && Extended(s.Time) < Extended(made[i - 1].Time)) {
            error = At(i, "time") + ": the time " + ValueText(times[i]) + " is earlier than " +
                    ValueText(times[i - 1]) + " of sample " + std::to_string(i - 1) +
                    "; the times must not go backwards";
            return false;
        }
    }
    samples = std::move(made);
    return true;
}

// This limit is separate from the one in SamplesFromValues, so passing there does not answer this
// question. Exactly MaxSamples samples still fit.
std::string TooLongForFile(std::size_t samples) {
    if (samples <= static_cast<std::size_t>(MaxSamples)) {
        return {};
    }
    return "the recording has " + std::to_string(samples) + " samples, more than the " +
           std::to_string(MaxSamples) + " an experiment data file holds";
}

void SetReadablePotentialRange(std::span<const Sample> samples, ExperimentHeader& header) {
    // With no samples minmax_element returns end iterators, which must not be read through as
    // `low` and `high` are below.
    if (samples.empty()) {
        return;
    }
    const auto [low, high] =
        std::minmax_element(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) {
            return Extended(a.Potential) < Extended(b.Potential);
        });
    if (const auto texts = ReadableRange(low->Potential, high->Potential, Quantity::Potential)) {
        header.PotentialRangeText = *texts;
    }
}

void SetReadableTimeRange(std::span<const Sample> samples, ExperimentHeader& header) {
    if (samples.empty()) {
        return;
    }
    // The first and last samples are the extremes because times do not go backwards; potentials
    // have no such order and need the full scan. If no texts come back, the header keeps those it
    // had.
    if (const auto texts =
            ReadableRange(samples.front().Time, samples.back().Time, Quantity::Time)) {
        header.TimeRangeText = *texts;
    }
}

std::optional<Real> MeanPeriod(std::span<const Sample> samples) {
    // The size test comes first because front and back need a sample. The negated comparison turns
    // away equal end times as well as reversed ones, so the span divided below is more than 0.
    if (samples.size() < 2 || !(Extended(samples.back().Time) > Extended(samples.front().Time))) {
        return std::nullopt;
    }
    const Extended span = Extended(samples.back().Time) - Extended(samples.front().Time);
    // There is one step fewer than there are samples: five samples from 0 to 0.04 s give 0.04 / 4
    // = 0.01 s.
    return Real::FromExtended(RoundedStep(span / static_cast<Extended>(samples.size() - 1)));
}

} // namespace korvelin
