// One sweep of one channel of an ABF recording as the samples and header of an experiment
// data file.
#include "files/abf/abf_recording.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <tuple>

#include "document/document.h"
#include "document/windows_ansi.h"
#include "evaluation/kernels/real_store.h"
#include "units/readable_range.h"

namespace korvelin {

namespace {

// Every length check below measures against this one count: AbfSweepTooLong, the --every that
// EveryToFit suggests, and the number of samples ReadAbfExperimentData asks for. They must keep
// using the same value, or a suggested step could still be refused.
constexpr auto Limit = static_cast<std::size_t>(MaxRecordingSamples);

// Channel names are compared in this form, so "IN 0" and "in0" match. Only the space character is
// dropped; tabs and other blanks stay.
std::string Folded(std::string_view text) {
    std::string folded;
    for (const char c : text) {
        if (c != ' ') {
            // tolower is defined only for values of an unsigned char and EOF, so a UTF-8 byte
            // above 0x7F, negative where char is signed, has to be cast first.
            folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return folded;
}

// The whole text must be digits: from_chars skips no blanks and takes no plus sign, and the test
// on `end` refuses a tail, as in "12a". A number too large for size_t comes back as an error and
// so gives nullopt as well.
std::optional<std::size_t> WholeNumber(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string NoPotentialChannel(const AbfLayout& layout, std::string_view fileName) {
    return std::string(fileName) + " has no channel in a unit of potential (V, mV, \xC2\xB5V); " +
           "its channels are " + ChannelList(layout);
}

// A choice made of digits alone is taken as a number from 1 and is not tried as a name: with three
// channels, "2" gives index 1 and "5" gives nothing. Among channels whose folded names are equal
// the first wins; the others can be reached by number.
std::optional<std::size_t> FindChannel(const AbfLayout& layout, std::string_view choice) {
    if (const auto number = WholeNumber(choice)) {
        if (*number >= 1 && *number <= layout.Channels.size()) {
            return *number - 1;
        }
        return std::nullopt;
    }
    for (std::size_t k = 0; k < layout.Channels.size(); ++k) {
        if (Folded(layout.Channels[k].Name) == Folded(choice)) {
            return k;
        }
    }
    return std::nullopt;
}

// Any unit other than "mV" and "V" counts as microvolts, so the caller must have checked the unit
// with IsPotentialUnit first, as ChooseAbfChannel does.
double UnitsPerVolt(std::string_view unit) {
    return unit == "mV" ? 1e3 : unit == "V" ? 1.0 : 1e6;
}

// A value that x87 arithmetic forms, stored as a Real (its value, as a double); false when it
// does not fit one.
[[gnu::noinline]] bool StoreX87(Extended x, double& stored) {
    const std::optional<Real> real = Real::FromExtended(x);
    if (!real) {
        return false;
    }
    // A Real's 40-bit significand fits a double's 53 bits, so this conversion loses nothing and
    // Real::FromExact can take the value back later.
    stored = static_cast<double>(real->value());
    return true;
}

// `x87()` stored as a Real, where `near` is the exact value of what x87() rounds to 64 bits,
// rounded to a double. Both roundings are monotonic and keep every 40-bit midpoint, so the two
// lie on the same side of each midpoint unless `near` is one: only then, or out of a Real's
// range, is the x87 value formed.
template <typename X87> inline bool StoreNearOr(double near, X87 x87, double& stored) {
    // The x87 value is passed as a callable so that its slower arithmetic runs only when the quick
    // rounding cannot decide.
    if (StoreNear(near, false, stored) == QuickStore::Stored) [[likely]] {
        return true;
    }
    return StoreX87(x87(), stored);
}

// Up to 2^53 every whole number has an exact double. Beyond it, converting k would already round,
// and the product would no longer be the exact one rounded once, which StoreNearOr relies on.
constexpr std::uint64_t ExactInDouble = std::uint64_t{1} << 53;

// Sample k's time, k x period.
inline bool StoreTime(std::uint64_t k, double period, double& stored) {
    const auto x87 = [=] { return static_cast<Extended>(k) * period; };
    if (k >= ExactInDouble) [[unlikely]] {
        return StoreX87(x87(), stored);
    }
    return StoreNearOr(static_cast<double>(k) * period, x87, stored);
}

// The value is divided by 1, 1e3 or 1e6, which a double holds exactly. Multiplying by 1e-3 instead
// would bring in that factor's own rounding error and could change the last bit stored.
inline bool StoreVolts(double value, double unitsPerVolt, double& stored) {
    return StoreNearOr(
        value / unitsPerVolt, [=] { return static_cast<Extended>(value) / unitsPerVolt; }, stored);
}

// `near` rounded to a Real on its bits; `rare` is set where that may not be what StoreNearOr
// gives (a midpoint, or outside a Real's normal binades: 0 too). Without a branch.
inline double RoundedOnBits(double near, bool& rare) {
    const double rounded = RoundTo40Bits(near);
    // Bitwise on purpose: no branch on the values.
    rare = (static_cast<unsigned>(rare) | static_cast<unsigned>(IsRealMidpoint(near)) |
            static_cast<unsigned>(OutsideRealBinades(rounded))) != 0;
    return rounded;
}

// Samples are made this many at a time without a branch on their values; a stretch with a
// rare value is made again one sample at a time.
constexpr std::size_t Stretch = 64;

// Samples [first, end) from values[first] on, sample j at j x step periods; whether one of
// them may be rare.
bool MakeStretch(const double* values, std::size_t first, std::size_t end, std::size_t step,
                 double period, double perVolt, Sample* out) {
    // `end` must be at least 1, or the subtraction wraps. The last sample has the greatest index
    // of the stretch, so testing it alone covers the conversion of j * step for all the others.
    bool rare = (end - 1) * step >= ExactInDouble;
    for (std::size_t j = first; j < end; ++j) {
        const double time = RoundedOnBits(static_cast<double>(j * step) * period, rare);
        const double potential = RoundedOnBits(values[j] / perVolt, rare);
        // The samples are written even when one is rare; the caller then has to make the whole
        // stretch again, since the flag does not say which sample it was.
        out[j] = {Real::FromExact(time), Real::FromExact(potential), Real()};
    }
    return rare;
}

// The least and the greatest potential of `samples` (not empty).
std::pair<Real, Real> PotentialRange(const std::vector<Sample>& samples) {
    // Starting from the infinities lets the first sample replace both bounds. With no samples they
    // would reach Real::FromExact, hence the caller's test for an empty list.
    double lowest = HUGE_VAL;
    double highest = -HUGE_VAL;
    for (const Sample& sample : samples) {
        const auto potential = static_cast<double>(sample.Potential.value());
        lowest = std::min(lowest, potential);
        highest = std::max(highest, potential);
    }
    return {Real::FromExact(lowest), Real::FromExact(highest)};
}

// Turns a store function's success flag and output into an optional. The number is already rounded
// to a Real, so FromExact has nothing left to round.
template <typename Store> std::optional<Real> Stored(Store store) {
    double stored = 0;
    return store(stored) ? std::optional(Real::FromExact(stored)) : std::nullopt;
}

} // namespace

// Uses the same StoreTime as the samples of a sweep, so a time computed singly equals the stored
// one bit for bit.
std::optional<Real> AbfSampleTime(std::uint64_t k, double period) {
    return Stored([=](double& stored) { return StoreTime(k, period, stored); });
}

std::optional<Real> AbfVolts(double value, double unitsPerVolt) {
    return Stored([=](double& stored) { return StoreVolts(value, unitsPerVolt, stored); });
}

// "all" must be in lower case. `choice` is written only on success, so a refused text leaves the
// earlier choice, or the default, in place.
bool ParseAbfSweepChoice(std::string_view text, AbfSweepChoice& choice) {
    if (text == "all") {
        choice = {true, 1};
        return true;
    }
    const auto number = WholeNumber(text);
    if (!number || *number < 1) {
        return false;
    }
    choice = {false, *number};
    return true;
}

std::string ReadAbfSweepChoice(std::string_view name, std::string_view text,
                               AbfSweepChoice& choice) {
    if (!ParseAbfSweepChoice(text, choice)) {
        return std::string(name) + ": \"" + std::string(text) +
               "\" is neither a sweep number, 1 or more, nor all";
    }
    return {};
}

// The number is parsed into a local, so `every` keeps its value on a refusal. "-3" parses but
// fails the lower bound, "2.5" stops at the point and fails the test on `end`, and an overflow
// sets `error`.
std::string ReadAbfEvery(std::string_view name, std::string_view text, int& every, int most) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 1 ||
        value > most) {
        return std::string(name) + ": \"" + std::string(text) +
               "\" is not a whole number of 1 or more";
    }
    every = value;
    return {};
}

// Only an empty text is refused here. Whether the channel exists and is in a unit of potential is
// known once a file is open, and ChooseAbfChannel decides it.
std::string ReadAbfChannelChoice(std::string_view name, std::string_view text,
                                 std::string& channel) {
    if (text.empty()) {
        return std::string(name) + ": give a channel's name or its number, from 1";
    }
    channel = text;
    return {};
}

// Turns the choice's number from 1 into indices from 0: of five sweeps, Number 3 gives the single
// index 2. Number must be 1 or more, which ParseAbfSweepChoice ensures. On failure `sweeps` keeps
// its old content.
bool ChooseAbfSweeps(const AbfLayout& layout, const AbfSweepChoice& choice,
                     std::string_view fileName, std::vector<std::size_t>& sweeps,
                     std::string& error) {
    const std::size_t count = layout.Sweeps.size();
    if (!choice.All && choice.Number > count) {
        error = std::string(fileName) + " has " + std::to_string(count) +
                (count == 1 ? " sweep" : " sweeps") + ", so there is no sweep " +
                std::to_string(choice.Number) + " for --sweep";
        return false;
    }
    sweeps.clear();
    for (std::size_t k = 0; k < count; ++k) {
        if (choice.All || k + 1 == choice.Number) {
            sweeps.push_back(k);
        }
    }
    return true;
}

bool ChooseAbfChannel(const AbfLayout& layout, std::string_view choice, std::string_view fileName,
                      std::size_t& channel, std::string& error) {
    if (choice.empty()) {
        const auto found =
            std::find_if(layout.Channels.begin(), layout.Channels.end(),
                         [](const AbfChannel& c) { return IsPotentialUnit(c.Unit); });
        if (found == layout.Channels.end()) {
            error = NoPotentialChannel(layout, fileName);
            return false;
        }
        channel = static_cast<std::size_t>(found - layout.Channels.begin());
        return true;
    }
    const auto found = FindChannel(layout, choice);
    if (!found) {
        error = std::string(fileName) + " has no channel \"" + std::string(choice) +
                "\" for --channel; its channels are " + ChannelList(layout);
        return false;
    }
    const AbfChannel& chosen = layout.Channels[*found];
    // A channel the user names is held to the same unit test as the automatic choice, because
    // UnitsPerVolt later has no answer for other units.
    if (!IsPotentialUnit(chosen.Unit)) {
        error = "--channel: " +
                (chosen.Name.empty() ? "channel " + std::to_string(*found + 1) : chosen.Name) +
                " of " + std::string(fileName) + " is in " +
                (chosen.Unit.empty() ? std::string("no unit") : chosen.Unit) +
                ", not in a unit of potential (V, mV, \xC2\xB5V); its channels are " +
                ChannelList(layout);
        return false;
    }
    channel = *found;
    return true;
}

bool ReadAbfSweepSamples(AbfFile& file, std::size_t sweep, std::size_t channel, int every,
                         std::size_t keep, AbfSweepSamples& samples, std::string& error) {
    // Raising `every` to 1 before the cast keeps a zero or negative int from becoming a step of 0
    // or a huge unsigned one.
    const auto step = static_cast<std::size_t>(std::max(every, 1));
    std::vector<double> values;
    return file.ReadSweep(sweep, channel, step, keep, values, error) &&
           AbfSweepSamplesOf(file.Layout(), sweep, channel, every, values, samples, error);
}

// `values` is already thinned: values[j] is sample j * step of the sweep, so `every` must be the
// step it was read with. The result is built in a local and moved out at the end, which leaves
// `samples` untouched on failure.
bool AbfSweepSamplesOf(const AbfLayout& layout, std::size_t sweep, std::size_t channel, int every,
                       const std::vector<double>& values, AbfSweepSamples& samples,
                       std::string& error) {
    const auto step = static_cast<std::size_t>(std::max(every, 1));
    const double period = layout.SamplingPeriod;
    const double perVolt = UnitsPerVolt(layout.Channels[channel].Unit);
    AbfSweepSamples made;
    // The count of the whole sweep, not of the samples kept, so it can be larger than
    // Samples.size().
    made.Total = static_cast<std::size_t>(layout.SweepSamples(sweep));
    made.Period = period;
    std::vector<Sample>& out = made.Samples;
    out.resize(values.size());
    // 130 values, for example, are made as [0, 64), [64, 128) and [128, 130).
    for (std::size_t first = 0; first < values.size(); first += Stretch) {
        const std::size_t end = std::min(values.size(), first + Stretch);
        const bool rare = MakeStretch(values.data(), first, end, step, period, perVolt, out.data());
        // With `rare` in the condition, the loop does nothing for an ordinary stretch. The first
        // stretch of a sweep is always made again, because sample 0 has time 0, which counts as
        // rare. A true range failure shows up only here.
        for (std::size_t j = first; rare && j < end; ++j) {
            const std::size_t k = j * step;
            double time = 0;
            double potential = 0;
            if (!StoreTime(k, period, time) || !StoreVolts(values[j], perVolt, potential)) {
                error = "sample " + std::to_string(k) + " of sweep " + std::to_string(sweep + 1) +
                        " is beyond the range of the file's numbers";
                return false;
            }
            out[j] = {Real::FromExact(time), Real::FromExact(potential), Real()};
        }
    }
    if (!out.empty()) {
        std::tie(made.Lowest, made.Highest) = PotentialRange(out);
    }
    samples = std::move(made);
    return true;
}

std::vector<std::pair<int, std::string>> AbfDescriptionLines(const AbfLayout& layout,
                                                             std::string_view fileName,
                                                             std::size_t sweep,
                                                             std::size_t channel) {
    std::vector<std::pair<int, std::string>> lines;
    if (layout.Start) {
        // The text is split by position: ten characters of date, one separator, then the time of
        // day. A change to StartText's format has to be matched here.
        const std::string start = StartText(*layout.Start);
        lines.emplace_back(0, start.substr(0, 10));
        lines.emplace_back(1, start.substr(11));
    }
    const AbfChannel& chosen = layout.Channels[channel];
    lines.emplace_back(4, "From " + std::string(fileName) + " (ABF " + layout.VersionText + ")");
    lines.emplace_back(5, "Sweep " + std::to_string(sweep + 1) + " of " +
                              std::to_string(layout.Sweeps.size()) + ", channel " +
                              (chosen.Name.empty() ? std::to_string(channel + 1) : chosen.Name) +
                              " (" + chosen.Unit + ")");
    if (!layout.ProtocolName.empty()) {
        lines.emplace_back(6, "Protocol " + layout.ProtocolName);
    }
    return lines;
}

void SetHeaderLine(ExperimentHeader& header, int line, std::string_view utf8) {
    std::string ansi;
    // When the conversion fails, the whole text is made again from its UTF-8 bytes, and then every
    // character outside ASCII becomes '?', not just the one that failed.
    if (!Utf8ToAnsi(utf8, ansi)) {
        ansi.clear();
        for (const char c : utf8) { // keeps ASCII, marks the rest
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                // Continuation bytes, 10xxxxxx in binary, are skipped, so a character of several
                // bytes leaves one mark: the two bytes C2 B5 give a single '?'.
                ansi.push_back(c);
            } else if ((byte & 0xC0) != 0x80) {
                ansi.push_back('?');
            }
        }
    }
    auto& field = header.HeaderLines[static_cast<std::size_t>(line)];
    // The cut comes after the conversion, so the limit applies to the bytes that are stored rather
    // than to the longer UTF-8 text.
    field.Set(ansi.substr(0, field.MaxLength));
}

std::string SweepTooLong(std::size_t sweep, std::size_t total, int every) {
    std::string message =
        "sweep " + std::to_string(sweep + 1) + " has " + std::to_string(total) + " samples";
    if (every > 1) {
        const auto step = static_cast<std::size_t>(every);
        // Rounded up, because sample 0 is kept too: of 10 samples, every third keeps 0, 3, 6 and
        // 9, and (10 + 2) / 3 is 4.
        message += ", of which --every " + std::to_string(every) + " keeps " +
                   std::to_string((total + step - 1) / step);
    }
    return message + ", more than the " + std::to_string(Limit) + " a recording holds";
}

// The smallest step that fits, total / Limit rounded up. With the limit of 2147483647, 3000000000
// samples give 2, which keeps 1500000000. A total of 0 would give 0, so it is meant for a sweep
// found too long.
int EveryToFit(std::size_t total) {
    return static_cast<int>((total + Limit - 1) / Limit);
}

std::string AbfChannelName(const AbfLayout& layout, std::size_t channel) {
    const std::string& name = layout.Channels[channel].Name;
    return name.empty() ? std::to_string(channel + 1) : name;
}

// Channels are searched in the file's order and the unit alone decides; the name plays no part.
std::optional<std::size_t> AbfCommandChannel(const AbfLayout& layout, std::size_t channel) {
    for (std::size_t k = 0; k < layout.Channels.size(); ++k) {
        if (k != channel && AmperesPerUnit(layout.Channels[k].Unit)) {
            return k;
        }
    }
    return std::nullopt;
}

AbfProtocolStimulus ReadAbfStimulus(AbfFile& file, std::size_t sweep, std::size_t channel,
                                    int every) {
    const AbfLayout& layout = file.Layout();
    // The index is tested before the unit so that Channels[channel] is not read out of bounds; the
    // message below makes the same distinction.
    if (channel >= layout.Channels.size() || !IsPotentialUnit(layout.Channels[channel].Unit)) {
        return {{},
                "its channel " +
                    (channel < layout.Channels.size()
                         ? AbfChannelName(layout, channel) + " is in \"" +
                               layout.Channels[channel].Unit + "\""
                         : std::to_string(channel + 1) + " does not exist") +
                    ", not in a unit of potential, so it was not recorded in current clamp"};
    }
    const auto step = static_cast<std::size_t>(std::max(every, 1));
    const std::uint64_t samples = layout.SweepSamples(sweep);
    const std::optional<std::size_t> command = AbfCommandChannel(layout, channel);
    if (!command) {
        // Without a recorded command there is nothing to compare with, so the null pointer leaves
        // the protocol as the only source.
        return ProtocolStimulusOf(layout.Protocol, sweep, samples, step, nullptr, {});
    }
    std::vector<double> amperes;
    std::string error;
    const std::string name = AbfChannelName(layout, *command);
    // Tested before the read, so that an oversized sweep is turned away without allocating: 2^24
    // doubles of 8 bytes are the 128 MB allowed.
    if (samples > MaxAbfCommandSamples) {
        return {{},
                "the recorded command current " + name + " has " + std::to_string(samples) +
                    " samples in this sweep, more than are held against the protocol"};
    }
    // Read without a step, since the comparison wants every sample of the command; `step` thins
    // only the waveform that is returned.
    if (!file.ReadSweep(sweep, *command, amperes, error)) {
        return {{}, "the recorded command current " + name + " cannot be read: " + error};
    }
    // The optional holds a value here, because AbfCommandChannel picked the channel by this same
    // call.
    const double factor = *AmperesPerUnit(layout.Channels[*command].Unit);
    for (double& value : amperes) {
        value *= factor;
    }
    return ProtocolStimulusOf(layout.Protocol, sweep, samples, step, &amperes, name);
}

std::string AbfSweepTooLong(const AbfLayout& layout, std::string_view fileName,
                            const AbfSweepRun& run) {
    const auto total = static_cast<std::size_t>(layout.SweepSamples(run.Sweep));
    const auto every = static_cast<std::size_t>(std::max(run.Every, 1));
    // Compares the samples that remain after thinning, rounded up as in SweepTooLong, so a long
    // sweep passes once --every is large enough.
    if ((total + every - 1) / every <= Limit) {
        return {};
    }
    return std::string(fileName) + ": " + SweepTooLong(run.Sweep, total, run.Every) + "; --every " +
           std::to_string(EveryToFit(total)) + " makes it fit";
}

ExperimentData AbfExperimentDataOf(const AbfLayout& layout, std::string_view fileName,
                                   const AbfSweepRun& run, std::size_t channel,
                                   AbfSweepSamples samples) {
    ExperimentData made;
    made.Header = ExperimentHeader::Defaults();
    made.Header.SamplingPeriod = Real::Make(samples.Period * run.Every);
    // Only the vector is moved from; Lowest and Highest in `samples` stay valid and are read
    // below.
    const auto& kept = made.Samples = std::move(samples.Samples);
    // Times rise with the index, so the first and last samples bound the axis without a search.
    // Where no readable range is found, the default header's text stays.
    if (const auto texts = ReadableRange(kept.front().Time, kept.back().Time, Quantity::Time)) {
        made.Header.TimeRangeText = *texts;
    }
    if (const auto texts = ReadableRange(samples.Lowest, samples.Highest, Quantity::Potential)) {
        made.Header.PotentialRangeText = *texts;
    }
    for (const auto& [line, text] : AbfDescriptionLines(layout, fileName, run.Sweep, channel)) {
        SetHeaderLine(made.Header, line, text);
    }
    return made;
}

bool ReadAbfExperimentData(const std::filesystem::path& path, const AbfSweepRun& run,
                           ExperimentData& data, std::string& channelName, std::string& error) {
    AbfFile file;
    std::size_t channel = 0;
    const std::string name = path.filename().string();
    // The order matters: `||` evaluates file.Layout() only after Open has succeeded.
    if (!file.Open(path, error) ||
        !ChooseAbfChannel(file.Layout(), run.Channel, name, channel, error)) {
        return false;
    }
    channelName = AbfChannelName(file.Layout(), channel);
    std::vector<std::size_t> sweeps;
    // Called only to check that the sweep exists, with run.Sweep turned into a number from 1; the
    // list it fills is not used further.
    if (!ChooseAbfSweeps(file.Layout(), {false, run.Sweep + 1}, name, sweeps, error)) {
        return false;
    }
    // Checked before any sample is read, so a sweep that is too long costs no memory. The
    // assignment also clears `error` when the sweep fits.
    if (error = AbfSweepTooLong(file.Layout(), name, run); !error.empty()) {
        return false;
    }
    AbfSweepSamples samples;
    if (!ReadAbfSweepSamples(file, run.Sweep, channel, run.Every, Limit, samples, error)) {
        return false;
    }
    data = AbfExperimentDataOf(file.Layout(), name, run, channel, std::move(samples));
    return true;
}

} // namespace korvelin
