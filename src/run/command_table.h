// The one table of the options of a command over recordings: korvelin-batch's command line
// and its --help, the options column of the results table and its reader, the outputs a run
// makes and Python's keywords are all made from it.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "document/option_table.h"
#include "run/command_options.h"

namespace korvelin {

// What an option decides, which chooses where it is taken and written.
enum class OptionKind {
    Settings,  // the settings the run starts from, which the row names by their hash
    Row,       // the row's results: written into the options column and read back from it
    Output,    // a file the run writes; running the row again writes nothing
    AbfChoice, // what is read of an ABF recording: written first into the options column
    BatchOnly  // what korvelin-batch does with the recordings, not the run of one
};

struct CommandOption;
using CommandStore = std::string (*)(CommandOptions&, const OptionValues&, const CommandOption&);

struct CommandOption {
    std::string_view Name;
    int Arity;
    CommandStore Store; // returns the refusal, or an empty text when the values are stored
    OptionKind Kind;
    std::string_view Label = {}; // in --help; empty where its prose tells of the option
    std::string_view Help = {};
    std::string_view Keyword = {}; // Python's keyword; empty where Python takes none
    // Where the run keeps a one-text option (of an output: its name) or a two-text one.
    std::optional<std::string> RunOptions::*Text = nullptr;
    std::optional<TextPair> RunOptions::*Pair = nullptr;
    // Of an output: whether "-" stands for the standard output, and a second name that its
    // values may choose instead (the plot as SVG, which the standard output never gets).
    bool MayBeStandardOutput = false;
    std::optional<std::string> RunOptions::*Second = nullptr;
    bool Repeatable = false; // its store refuses what may not come twice
};

namespace stores {

std::string Text(CommandOptions& o, const OptionValues& v, const CommandOption& option);
std::string Pair(CommandOptions& o, const OptionValues& v, const CommandOption& option);
std::string Output(CommandOptions& o, const OptionValues& v, const CommandOption& option);
std::string Current(CommandOptions& o, const OptionValues& v, const CommandOption& option);
std::string Plot(CommandOptions& o, const OptionValues& v, const CommandOption& option);
std::string Size(CommandOptions& o, const OptionValues& v, const CommandOption& option);
std::string Table(CommandOptions& o, const OptionValues& v, const CommandOption& option);
std::string Jobs(CommandOptions& o, const OptionValues& v, const CommandOption& option);
std::string Channel(CommandOptions& o, const OptionValues& v, const CommandOption& option);
std::string Sweep(CommandOptions& o, const OptionValues& v, const CommandOption& option);
std::string Every(CommandOptions& o, const OptionValues& v, const CommandOption& option);
std::string Shard(CommandOptions& o, const OptionValues& v, const CommandOption& option);
std::string Merge(CommandOptions& o, const OptionValues& v, const CommandOption& option);

template <auto Field>
std::string Flag(CommandOptions& o, const OptionValues&, const CommandOption&) {
    o.*Field = true;
    return {};
}

template <std::optional<std::string> CommandOptions::*Field>
std::string CommandText(CommandOptions& o, const OptionValues& v, const CommandOption&) {
    o.*Field = v[0];
    return {};
}

} // namespace stores

// In the order the run applies them and --help lists them.
inline constexpr std::array<CommandOption, 31> CommandOptionTable{{
    {"--settings", 1, stores::Text, OptionKind::Settings, "--settings FILE",
     "start from this settings record instead of korvelin.ini in the\n"
     "current directory (which is used when present; else the defaults)",
     "settings", &RunOptions::SettingsFile},
    {"--no-settings", 0, stores::Flag<&CommandOptions::NoSettings>, OptionKind::Settings,
     "--no-settings",
     "start from the defaults, even where the current directory holds\n"
     "a korvelin.ini (which is otherwise read, even a stray one)"},
    {"--current", 1, stores::Current, OptionKind::Row, "--current TEXT",
     "the measuring current, e.g. \"-50 pA\", in place of the\n"
     "recording's; needed where the ABF protocol or NWB file has none",
     "current", &RunOptions::Current},
    {"--resistance", 1, stores::Text, OptionKind::Row, "--resistance TEXT",
     "as typed in the Analysis dialog, e.g. \"10 G\"", "resistance", &RunOptions::Resistance},
    {"--reference-points", 1, stores::Text, OptionKind::Row, "--reference-points N",
     "as in the Analysis dialog", "reference_points", &RunOptions::ReferencePoints},
    {"--analytical-points", 1, stores::Text, OptionKind::Row, "--analytical-points N", "",
     "analytical_points", &RunOptions::AnalyticalPoints},
    {"--time-range", 2, stores::Pair, OptionKind::Row, "--time-range MIN MAX",
     "the two texts, as in the Parameters dialog", "time_range", nullptr, &RunOptions::TimeRange},
    {"--potential-range", 2, stores::Pair, OptionKind::Row, "--potential-range MIN MAX", "",
     "potential_range", nullptr, &RunOptions::PotentialRange},
    {"--conductance-range", 2, stores::Pair, OptionKind::Row, "--conductance-range MIN MAX", "",
     "conductance_range", nullptr, &RunOptions::ConductanceRange},
    {"--evaluate", 1, stores::Text, OptionKind::Row, "--evaluate K",
     "the conductance evaluation that a Ctrl+click on sample K starts;\n"
     "each point here and of --average and --fourier is a sample number\n"
     "or a time with a unit (\"1.15 s\", \"1150 ms\"): the sample a click\n"
     "at that time picks, the first or last beyond either end",
     "evaluate", &RunOptions::Evaluate},
    {"--average", 2, stores::Pair, OptionKind::Row, "--average A B",
     "print the average text for first point A and second point B", "average", nullptr,
     &RunOptions::Average},
    {"--fourier", 2, stores::Pair, OptionKind::Row, "--fourier A B",
     "print the Fourier values for first point A and second point B,\n"
     "one line each, in the order the result field shows them",
     "fourier", nullptr, &RunOptions::Fourier},
    {"--export", 1, stores::Output, OptionKind::Output, "--export OUT.txt", "write the text export",
     "export", &RunOptions::Export, nullptr, true},
    {"--write-settings", 1, stores::Output, OptionKind::Output, "--write-settings OUT.ini",
     "write the settings record, as File > Config write would", "write_settings",
     &RunOptions::WriteSettings},
    {"--plot",
     1,
     stores::Plot,
     OptionKind::Output,
     "--plot OUT.png|OUT.svg",
     "draw the plot as the window shows it, as a PNG picture or as\n"
     "SVG vector graphics (for publications), chosen by the extension;\n"
     "give it twice for both; --size WxH for the client area (default\n"
     "1024x768)",
     {},
     &RunOptions::Plot,
     nullptr,
     true,
     &RunOptions::SvgPlot,
     true},
    {"--size", 1, stores::Size, OptionKind::Output},
    {"--report",
     1,
     stores::Output,
     OptionKind::Output,
     "--report OUT.pdf",
     "the report page, as Print would put it on paper",
     {},
     &RunOptions::Report,
     nullptr,
     true},
    {"--spectrum", 1, stores::Output, OptionKind::Output, "--spectrum OUT.csv",
     "the Fourier transform of --fourier as a table (OUT.tsv: tabs)", "spectrum",
     &RunOptions::Spectrum, nullptr, true},
    {"--nwb",
     1,
     stores::Output,
     OptionKind::Output,
     "--nwb OUT.nwb",
     "the recording and its evaluation (the conductance, the results\n"
     "row and the settings record) as an NWB 2 file",
     {},
     &RunOptions::Nwb},
    {"--table", 1, stores::Table, OptionKind::BatchOnly, "--table OUT.csv|OUT.tsv|-",
     "one row of results per recording (- : CSV on standard output)"},
    {"--no-header", 0, stores::Flag<&CommandOptions::NoHeader>, OptionKind::BatchOnly,
     "--no-header", "leave out the table's header row, to join tables later"},
    {"--jobs", 1, stores::Jobs, OptionKind::BatchOnly, "-j N, --jobs N",
     "N recordings at a time (default: one per core)"},
    {"--quiet", 0, stores::Flag<&CommandOptions::Quiet>, OptionKind::BatchOnly, "--quiet",
     "no notes and no progress line"},
    {"--follow-links", 0, stores::Flag<&CommandOptions::FollowLinks>, OptionKind::BatchOnly,
     "--follow-links", "search the folders that links in a folder name, too"},
    {"--shard", 1, stores::Shard, OptionKind::BatchOnly, "--shard K/N",
     "evaluate only the K-th of N parts of the recordings found, one\n"
     "part per machine (see --merge); needs a --table file",
     "shard"},
    {"--recompute", 1, stores::CommandText<&CommandOptions::Recompute>, OptionKind::BatchOnly},
    {"--merge", 1, stores::Merge, OptionKind::BatchOnly},
    {"--base", 1, stores::CommandText<&CommandOptions::Base>, OptionKind::BatchOnly},
    {"--channel", 1, stores::Channel, OptionKind::AbfChoice, "--channel NAME|N",
     "the channel, by name or number from 1; by default the first\n"
     "channel in V, mV or uV (of an NWB file: the electrode's name)",
     "channel"},
    {"--sweep", 1, stores::Sweep, OptionKind::AbfChoice, "--sweep N|all",
     "the sweep, from 1 (default 1), or every sweep", "sweep"},
    {"--every", 1, stores::Every, OptionKind::AbfChoice, "--every K",
     "keep every K-th sample of an ABF sweep at K times the period;\n"
     "without it a sweep of any length is read whole",
     "every"},
}};

// Whether `name` ends in `extension` (in lower case), in any case.
bool EndsWithExtension(std::string_view name, std::string_view extension);

inline const CommandOption* FindCommandOption(std::string_view name) {
    return FindOption(std::span<const CommandOption>(CommandOptionTable), name);
}

// The --help lines of the options of `kinds`, in table order.
std::string CommandOptionHelp(std::initializer_list<OptionKind> kinds);

} // namespace korvelin
