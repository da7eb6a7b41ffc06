// The outputs a run can make, in the order the run makes them: the one list that the run and
// the checks on output names read, made from the command table's outputs.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "run/command_table.h"
#include "run/run_options.h"

namespace korvelin {

struct OutputKind {
    std::string_view Option;                      // as typed on the command line
    std::optional<std::string> RunOptions::*Name; // where the options hold its name
    bool MayBeStandardOutput;                     // "-" stands for the standard output
};

namespace detail {

// Each output's name, and the second name of one that has two.
consteval std::size_t CountOutputKinds() {
    std::size_t count = 0;
    for (const CommandOption& option : CommandOptionTable) {
        count += option.Kind == OptionKind::Output && option.Text != nullptr ? 1 : 0;
        count += option.Second != nullptr ? 1 : 0;
    }
    return count;
}

consteval std::array<OutputKind, CountOutputKinds()> MakeOutputKinds() {
    std::array<OutputKind, CountOutputKinds()> kinds{};
    std::size_t i = 0;
    for (const CommandOption& option : CommandOptionTable) {
        if (option.Kind == OptionKind::Output && option.Text != nullptr) {
            kinds[i++] = {option.Name, option.Text, option.MayBeStandardOutput};
        }
        if (option.Second != nullptr) {
            kinds[i++] = {option.Name, option.Second, false};
        }
    }
    return kinds;
}

} // namespace detail

// The plot is one option with two kinds: its name's extension chooses the picture's format,
// and the option may be given once for each.
inline constexpr auto OutputKinds = detail::MakeOutputKinds();

// True when `kind` of `options` is named and goes to the standard output.
inline bool ToStandardOutput(const OutputKind& kind, const RunOptions& options) {
    const std::optional<std::string>& name = options.*kind.Name;
    return kind.MayBeStandardOutput && name && *name == StandardOutputName;
}

} // namespace korvelin
