// The measuring current that an ABF protocol states, and every reason it may not state one.
#include "files/abf/abf_protocol.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace korvelin {

namespace {

std::string Shortest(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string ThreeDigits(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// The values of a user list, in the order of the sweeps: "-200, -150, 0," gives three.
bool ListValues(const std::string& text, std::vector<double>& values) {
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        while (!item.empty() && item.front() == ' ') {
            item.remove_prefix(1);
        }
        while (!item.empty() && item.back() == ' ') {
            item.remove_suffix(1);
        }
        if (item.empty()) {
            continue;
        }
        double value = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (error != std::errc{} || end != item.data() + item.size() || !std::isfinite(value)) {
            return false;
        }
        values.push_back(value);
    }
    return !values.empty();
}

AbfProtocolCurrent NotGiven(std::string why) {
    return {std::nullopt, {}, std::move(why)};
}

// The samples [First, End) of the sweep that epoch `Epoch` (from 0) takes.
struct EpochSpan {
    std::size_t Epoch = 0;
    std::int64_t First = 0;
    std::int64_t End = 0;
};

// Where the epochs lie in `sweep`: the first 1/64 of a sweep is held before the epochs begin,
// and an epoch that is off takes no time. Stops at an epoch whose duration is impossible,
// saying so in `why`; the spans before it stand.
std::vector<EpochSpan> EpochSpans(const AbfOutput& output, std::size_t sweep,
                                  std::uint64_t sweepSamples, std::string& why) {
    const auto s = static_cast<std::int64_t>(sweep);
    std::int64_t end = static_cast<std::int64_t>(sweepSamples / 64);
    std::vector<EpochSpan> spans;
    for (std::size_t k = 0; k < output.Epochs.size(); ++k) {
        const AbfEpoch& epoch = output.Epochs[k];
        if (epoch.Type == static_cast<int>(AbfEpochType::Off)) {
            continue;
        }
        const std::int64_t duration = epoch.InitDuration + s * epoch.DurationIncrement;
        if (duration < 0 || duration > static_cast<std::int64_t>(sweepSamples)) {
            why = "its epoch " + std::to_string(k + 1) + " lasts " + std::to_string(duration) +
                  " samples in this sweep";
            break;
        }
        spans.push_back({k, end, end + duration});
        end += duration;
    }
    return spans;
}

// The epoch that holds `sample`.
std::optional<EpochSpan> EpochAt(const AbfOutput& output, std::size_t sweep,
                                 std::uint64_t sweepSamples, std::uint64_t sample,
                                 std::string& why) {
    std::string damaged;
    const std::vector<EpochSpan> spans = EpochSpans(output, sweep, sweepSamples, damaged);
    for (const EpochSpan& span : spans) {
        if (static_cast<std::int64_t>(sample) >= span.First &&
            static_cast<std::int64_t>(sample) < span.End) {
            return span;
        }
    }
    // A sample held before the epochs is known to be so once one epoch is known.
    const bool held = sample < sweepSamples / 64 && !spans.empty();
    why = damaged.empty() || held
              ? "the evaluated sample lies in no epoch of the protocol, at the holding level"
              : damaged;
    return std::nullopt;
}

// The epoch's level in this sweep, with a user list that varies it applied. Any other list
// in force may change what the epoch table says, so it leaves the level unknown; only a list
// of another epoch's level below `epochCount` is left to that epoch.
std::optional<double> LevelOf(const AbfProtocol& protocol, const AbfEpoch& epoch,
                              std::size_t epochIndex, std::size_t sweep, std::string& why,
                              std::size_t epochCount = 0) {
    std::optional<double> level =
        epoch.InitLevel + static_cast<double>(sweep) * epoch.LevelIncrement;
    for (const AbfUserList& list : protocol.Lists) {
        if (!list.Enabled) {
            continue;
        }
        const int varied = list.Parameter - protocol.EpochLevelParameter;
        if (varied != static_cast<int>(epochIndex)) {
            if (varied >= 0 && varied < static_cast<int>(epochCount)) {
                continue;
            }
            why = "a user list varies parameter " + std::to_string(list.Parameter) +
                  " of the protocol from sweep to sweep";
            return std::nullopt;
        }
        std::vector<double> values;
        if (!ListValues(list.Values, values)) {
            why = "the user list of the epoch's level cannot be read";
            return std::nullopt;
        }
        if (sweep >= values.size() && !list.Repeat) {
            why = "the user list of the epoch's level ends before this sweep";
            return std::nullopt;
        }
        level = values[sweep % values.size()];
    }
    return level;
}

// The output that plays the protocol's epoch table in a unit of current, with the factor to
// amperes; nothing, with `why`, when the header states no such output.
const AbfOutput* CurrentOutput(const AbfProtocol& protocol, double& factor, std::string& why) {
    if (!protocol.Unreadable.empty()) {
        why = protocol.Unreadable;
        return nullptr;
    }
    if (protocol.ActiveOutput >= protocol.Outputs.size()) {
        why = "the file names no output channel of its stimulus";
        return nullptr;
    }
    const AbfOutput& output = protocol.Outputs[protocol.ActiveOutput];
    const std::string name = "its output channel " + std::to_string(protocol.ActiveOutput);
    const std::optional<double> amperes = AmperesPerUnit(output.Unit);
    if (!output.WaveformEnabled) {
        why = name + " is not enabled";
    } else if (output.WaveformSource != 1) {
        why = name + " takes its waveform from a stimulus file, not the epoch table";
    } else if (!amperes) {
        why = name + " is in \"" + output.Unit + "\", not in a unit of current";
    } else {
        factor = *amperes;
        return &output;
    }
    return nullptr;
}

// The mean of command[first] ... command[end - 1]; nothing when the command holds none of them.
std::optional<double> MeanOver(const std::vector<double>& command, std::int64_t first,
                               std::int64_t end) {
    const auto from = static_cast<std::size_t>(std::max<std::int64_t>(first, 0));
    const auto to = std::min(command.size(), static_cast<std::size_t>(std::max(end, first)));
    if (from >= to) {
        return std::nullopt;
    }
    double sum = 0;
    for (std::size_t k = from; k < to; ++k) {
        sum += command[k];
    }
    return sum / static_cast<double>(to - from);
}

// Why a user list in force leaves the waveform of an output of `epochCount` epochs unknown: it
// varies something other than an epoch's level. Empty when every list varies a level.
std::string ListBeyondLevels(const AbfProtocol& protocol, std::size_t epochCount) {
    for (const AbfUserList& list : protocol.Lists) {
        const int varied = list.Parameter - protocol.EpochLevelParameter;
        if (list.Enabled && (varied < 0 || varied >= static_cast<int>(epochCount))) {
            return "a user list varies parameter " + std::to_string(list.Parameter) +
                   " of the protocol from sweep to sweep";
        }
    }
    return {};
}

// The level of each span, in the output's unit; nothing, with `why`, for an epoch that is not
// a step or a level that is not known.
std::optional<std::vector<double>> SpanLevels(const AbfProtocol& protocol, const AbfOutput& output,
                                              const std::vector<EpochSpan>& spans,
                                              std::size_t sweep, std::string& why) {
    std::vector<double> levels;
    for (const EpochSpan& span : spans) {
        const AbfEpoch& epoch = output.Epochs[span.Epoch];
        const std::string name = "its epoch " + std::to_string(span.Epoch + 1);
        if (epoch.Type == static_cast<int>(AbfEpochType::Ramp)) {
            why = name + " is a ramp, whose value at each sample the file does not state";
            return std::nullopt;
        }
        if (epoch.Type != static_cast<int>(AbfEpochType::Step)) {
            why =
                name + " is of type " + std::to_string(epoch.Type) + ", neither a step nor a ramp";
            return std::nullopt;
        }
        const std::optional<double> level =
            LevelOf(protocol, epoch, span.Epoch, sweep, why, output.Epochs.size());
        if (!level) {
            return std::nullopt;
        }
        if (!std::isfinite(*level)) {
            why = name + "'s level is not a number";
            return std::nullopt;
        }
        levels.push_back(*level);
    }
    return levels;
}

// The least step from the holding level that the output makes, in its unit: in this sweep, else
// from sweep to sweep; 0 for an output that never leaves the holding level.
double LeastStep(const AbfOutput& output, const std::vector<double>& levels) {
    double least = 0;
    const auto take = [&](double step) {
        if (step != 0 && std::isfinite(step) && (least == 0 || std::fabs(step) < least)) {
            least = std::fabs(step);
        }
    };
    for (const double level : levels) {
        take(level - output.Holding);
    }
    for (const AbfEpoch& epoch : output.Epochs) {
        if (least == 0 && epoch.Type == static_cast<int>(AbfEpochType::Step)) {
            take(epoch.LevelIncrement);
        }
    }
    return least;
}

// Holds each epoch, and the holding level after them, against the recorded command current as
// ProtocolCurrentAt does: the recorded step from the held start of the sweep within 5 % of the
// protocol's. An epoch at the holding level is allowed 5 % of the least step the output makes.
std::string CommandDisagrees(const AbfOutput& output, const std::vector<EpochSpan>& spans,
                             const std::vector<double>& levels, std::uint64_t sweepSamples,
                             double factor, const std::vector<double>& command,
                             const std::string& commandName) {
    const std::optional<double> held =
        MeanOver(command, 0, static_cast<std::int64_t>(sweepSamples / 64));
    const double least = LeastStep(output, levels);
    if (!held || least == 0) {
        return {};
    }
    std::vector<EpochSpan> parts = spans;
    std::vector<double> partLevels = levels;
    const std::int64_t last =
        spans.empty() ? static_cast<std::int64_t>(sweepSamples / 64) : spans.back().End;
    parts.push_back({output.Epochs.size(), last, static_cast<std::int64_t>(sweepSamples)});
    partLevels.push_back(output.Holding);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::optional<double> mean = MeanOver(command, parts[k].First, parts[k].End);
        const double step = partLevels[k] - output.Holding;
        if (!mean ||
            std::fabs((*mean - *held) / factor - step) <= 0.05 * std::max(std::fabs(step), least)) {
            continue;
        }
        const std::string where = parts[k].Epoch < output.Epochs.size()
                                      ? "in epoch " + std::to_string(parts[k].Epoch + 1)
                                      : "after its epochs";
        return "the protocol's epoch table gives " + Shortest(step) + " " + output.Unit + " " +
               where + " but the recorded command current " + commandName + " is " +
               ThreeDigits((*mean - *held) / factor) + " " + output.Unit;
    }
    return {};
}

} // namespace

std::optional<double> AmperesPerUnit(const std::string& unit) {
    static const std::pair<std::string_view, double> units[] = {
        {"A", 1},     {"mA", 1e-3},  {"uA", 1e-6}, {"µA", 1e-6},
        {"nA", 1e-9}, {"pA", 1e-12}, {"fA", 1e-15}};
    for (const auto& [name, factor] : units) {
        if (unit == name) {
            return factor;
        }
    }
    return std::nullopt;
}

AbfProtocolCurrent ProtocolCurrentAt(const AbfProtocol& protocol, std::size_t sweep,
                                     std::uint64_t sweepSamples, std::uint64_t sample,
                                     const std::vector<double>* command,
                                     const std::string& commandName) {
    std::string why;
    double factor = 1;
    const AbfOutput* output = CurrentOutput(protocol, factor, why);
    if (output == nullptr) {
        return NotGiven(why);
    }
    const std::optional<EpochSpan> span = EpochAt(*output, sweep, sweepSamples, sample, why);
    if (!span) {
        return NotGiven(why);
    }
    const AbfEpoch& epoch = output->Epochs[span->Epoch];
    if (epoch.Type != static_cast<int>(AbfEpochType::Step)) {
        return NotGiven("the evaluated sample lies in epoch " + std::to_string(span->Epoch + 1) +
                        ", which is not a step");
    }
    const std::optional<double> level = LevelOf(protocol, epoch, span->Epoch, sweep, why);
    if (!level) {
        return NotGiven(why);
    }
    const double step = *level - output->Holding;
    if (step == 0 || !std::isfinite(step)) {
        return NotGiven("the epoch's level is the holding level, so no current is stepped");
    }
    AbfProtocolCurrent current{step * factor, Shortest(step) + " " + output->Unit, {}};
    const auto holdEnd = static_cast<std::int64_t>(sweepSamples / 64);
    if (command != nullptr && holdEnd > 0 &&
        static_cast<std::size_t>(span->End) <= command->size()) {
        const double recorded =
            *MeanOver(*command, span->First, span->End) - *MeanOver(*command, 0, holdEnd);
        if (std::fabs(recorded - *current.Amperes) > 0.05 * std::fabs(*current.Amperes)) {
            return NotGiven("the protocol's epoch table gives " + current.Text +
                            " but the recorded command current " + commandName + " is " +
                            ThreeDigits(recorded / factor) + " " + output->Unit);
        }
    }
    return current;
}

AbfProtocolStimulus ProtocolStimulusOf(const AbfProtocol& protocol, std::size_t sweep,
                                       std::uint64_t sweepSamples, std::uint64_t every,
                                       const std::vector<double>* command,
                                       const std::string& commandName) {
    std::string why;
    double factor = 1;
    const AbfOutput* output = CurrentOutput(protocol, factor, why);
    if (output == nullptr) {
        return {{}, why};
    }
    if (sweepSamples == 0) {
        return {{}, "the sweep has no samples"};
    }
    if (output->KeepsLastLevel) {
        return {{},
                "its output channel " + std::to_string(protocol.ActiveOutput) +
                    " keeps the last epoch's level between sweeps, not the holding level"};
    }
    if (!std::isfinite(output->Holding)) {
        return {{}, "its holding level is not a number"};
    }
    if (why = ListBeyondLevels(protocol, output->Epochs.size()); !why.empty()) {
        return {{}, why};
    }
    const std::vector<EpochSpan> spans = EpochSpans(*output, sweep, sweepSamples, why);
    if (!why.empty()) {
        return {{}, why};
    }
    const std::optional<std::vector<double>> levels =
        SpanLevels(protocol, *output, spans, sweep, why);
    if (!levels) {
        return {{}, why};
    }
    every = std::max<std::uint64_t>(every, 1);
    if (command != nullptr) {
        why =
            CommandDisagrees(*output, spans, *levels, sweepSamples, factor, *command, commandName);
        if (!why.empty()) {
            return {{}, why};
        }
    }
    const std::uint64_t count = (sweepSamples + every - 1) / every;
    AbfProtocolStimulus stimulus;
    stimulus.Amperes.assign(static_cast<std::size_t>(count), output->Holding * factor);
    for (std::size_t k = 0; k < spans.size(); ++k) {
        const auto e = static_cast<std::int64_t>(every);
        const auto from = static_cast<std::uint64_t>((spans[k].First + e - 1) / e);
        const auto to = std::min(count, static_cast<std::uint64_t>((spans[k].End + e - 1) / e));
        for (std::uint64_t i = from; i < to; ++i) {
            stimulus.Amperes[static_cast<std::size_t>(i)] = (*levels)[k] * factor;
        }
    }
    return stimulus;
}

} // namespace korvelin
