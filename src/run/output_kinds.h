// The outputs a run can make, in the order the run makes them: the one table that the
// command line, the run and the checks on output names all read.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "run/run_options.h"

namespace korvelin {

struct OutputKind {
    std::string_view Option;                      // as typed on the command line
    std::optional<std::string> RunOptions::*Name; // where the options hold its name
    bool MayBeStandardOutput;                     // "-" stands for the standard output
};

// The plot is one option with two kinds: its name's extension chooses the picture's format,
// and the option may be given once for each.
inline constexpr std::array<OutputKind, 6> OutputKinds{{
    {"--export", &RunOptions::Export, true},
    {"--write-settings", &RunOptions::WriteSettings, false},
    {"--plot", &RunOptions::Plot, true},
    {"--plot", &RunOptions::SvgPlot, false},
    {"--report", &RunOptions::Report, true},
    {"--spectrum", &RunOptions::Spectrum, true},
}};

// True when `kind` of `options` is named and goes to the standard output.
inline bool ToStandardOutput(const OutputKind& kind, const RunOptions& options) {
    const std::optional<std::string>& name = options.*kind.Name;
    return kind.MayBeStandardOutput && name && *name == StandardOutputName;
}

} // namespace korvelin
