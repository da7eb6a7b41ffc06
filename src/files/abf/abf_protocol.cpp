// The measuring current that an ABF protocol states, and every reason it may not state one.
#include "files/abf/abf_protocol.h"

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

// The epoch (from 0) that holds `sample`: the first 1/64 of a sweep is held before the
// epochs begin, and an epoch that is off takes no time.
std::optional<std::size_t> EpochAt(const AbfOutput& output, std::size_t sweep,
                                   std::uint64_t sweepSamples, std::uint64_t sample,
                                   std::int64_t& first, std::int64_t& end, std::string& why) {
    const auto s = static_cast<std::int64_t>(sweep);
    end = static_cast<std::int64_t>(sweepSamples / 64);
    for (std::size_t k = 0; k < output.Epochs.size(); ++k) {
        const AbfEpoch& epoch = output.Epochs[k];
        if (epoch.Type == static_cast<int>(AbfEpochType::Off)) {
            continue;
        }
        const std::int64_t duration = epoch.InitDuration + s * epoch.DurationIncrement;
        if (duration < 0 || duration > static_cast<std::int64_t>(sweepSamples)) {
            why = "its epoch " + std::to_string(k + 1) + " lasts " + std::to_string(duration) +
                  " samples in this sweep";
            return std::nullopt;
        }
        first = end;
        end += duration;
        if (static_cast<std::int64_t>(sample) < end) {
            if (static_cast<std::int64_t>(sample) < first) {
                break;
            }
            return k;
        }
    }
    why = "the evaluated sample lies in no epoch of the protocol, at the holding level";
    return std::nullopt;
}

// The epoch's level in this sweep, with a user list that varies it applied. Any other list
// in force may change what the epoch table says, so it leaves the current unknown.
std::optional<double> LevelOf(const AbfProtocol& protocol, const AbfEpoch& epoch,
                              std::size_t epochIndex, std::size_t sweep, std::string& why) {
    std::optional<double> level =
        epoch.InitLevel + static_cast<double>(sweep) * epoch.LevelIncrement;
    for (const AbfUserList& list : protocol.Lists) {
        if (!list.Enabled) {
            continue;
        }
        if (list.Parameter != protocol.EpochLevelParameter + static_cast<int>(epochIndex)) {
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
    if (!protocol.Unreadable.empty()) {
        return NotGiven(protocol.Unreadable);
    }
    if (protocol.ActiveOutput >= protocol.Outputs.size()) {
        return NotGiven("the file names no output channel of its stimulus");
    }
    const AbfOutput& output = protocol.Outputs[protocol.ActiveOutput];
    const std::string name = "its output channel " + std::to_string(protocol.ActiveOutput);
    if (!output.WaveformEnabled) {
        return NotGiven(name + " is not enabled");
    }
    if (output.WaveformSource != 1) {
        return NotGiven(name + " takes its waveform from a stimulus file, not the epoch table");
    }
    const std::optional<double> factor = AmperesPerUnit(output.Unit);
    if (!factor) {
        return NotGiven(name + " is in \"" + output.Unit + "\", not in a unit of current");
    }
    std::string why;
    std::int64_t first = 0;
    std::int64_t end = 0;
    const std::optional<std::size_t> epochIndex =
        EpochAt(output, sweep, sweepSamples, sample, first, end, why);
    if (!epochIndex) {
        return NotGiven(why);
    }
    const AbfEpoch& epoch = output.Epochs[*epochIndex];
    if (epoch.Type != static_cast<int>(AbfEpochType::Step)) {
        return NotGiven("the evaluated sample lies in epoch " + std::to_string(*epochIndex + 1) +
                        ", which is not a step");
    }
    const std::optional<double> level = LevelOf(protocol, epoch, *epochIndex, sweep, why);
    if (!level) {
        return NotGiven(why);
    }
    const double step = *level - output.Holding;
    if (step == 0 || !std::isfinite(step)) {
        return NotGiven("the epoch's level is the holding level, so no current is stepped");
    }
    AbfProtocolCurrent current{step * *factor, Shortest(step) + " " + output.Unit, {}};
    const auto holdEnd = static_cast<std::size_t>(sweepSamples / 64);
    if (command != nullptr && holdEnd > 0 && static_cast<std::size_t>(end) <= command->size()) {
        double held = 0;
        for (std::size_t k = 0; k < holdEnd; ++k) {
            held += (*command)[k];
        }
        double stepped = 0;
        for (auto k = static_cast<std::size_t>(first); k < static_cast<std::size_t>(end); ++k) {
            stepped += (*command)[k];
        }
        const double recorded =
            stepped / static_cast<double>(end - first) - held / static_cast<double>(holdEnd);
        if (std::fabs(recorded - *current.Amperes) > 0.05 * std::fabs(*current.Amperes)) {
            return NotGiven("the protocol's epoch table gives " + current.Text +
                            " but the recorded command current " + commandName + " is " +
                            ThreeDigits(recorded / *factor) + " " + output.Unit);
        }
    }
    return current;
}

} // namespace korvelin
