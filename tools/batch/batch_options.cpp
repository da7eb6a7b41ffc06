// The command line of korvelin-batch: the option table, its reader and the help text.
#include "batch_options.h"

#include <array>
#include <charconv>
#include <iostream>
#include <set>
#include <string_view>

#include "document/shown_text.h"
#include "document/version_text.h"
#include "files/recording_checks.h"
#include "run/output_kinds.h"

namespace korvelin::batch {
namespace {

using Values = std::vector<std::string>;

struct OptionRule {
    std::string_view Name;
    int Arity;
    // Stores the values; returns an error text when they cannot be stored.
    std::string (*Store)(BatchOptions&, const Values&);
    bool Repeatable = false; // its store refuses what may not come twice
};

// `ending` is in lower case.
bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
    if (text.size() <= ending.size()) {
        return false;
    }
    const std::string_view tail = text.substr(text.size() - ending.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = tail[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != ending[i]) {
            return false;
        }
    }
    return true;
}

bool ReadDimension(std::string_view text, int& value) {
    if (text.empty() || text.size() > 5) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

// The largest picture side: big enough for print-size pictures, small enough to allocate.
constexpr int MaxPictureSide = 8192;

std::string StoreSize(BatchOptions& o, const Values& v) {
    const std::string_view text = v[0];
    const std::size_t x = text.find_first_of("xX");
    PictureSize size;
    if (x == std::string_view::npos || !ReadDimension(text.substr(0, x), size.Width) ||
        !ReadDimension(text.substr(x + 1), size.Height) || size.Width < 1 || size.Height < 1 ||
        size.Width > MaxPictureSide || size.Height > MaxPictureSide) {
        return "Invalid picture size \"" + v[0] + "\": give WIDTHxHEIGHT, each 1 to " +
               std::to_string(MaxPictureSide) + " pixels";
    }
    o.Size = size;
    return {};
}

// The plot's name chooses its format; each format may be asked for once.
std::string StorePlot(BatchOptions& o, const Values& v) {
    const std::string& name = v[0];
    if (name.empty()) {
        return "The option --plot needs a file name, not an empty text";
    }
    std::optional<std::string>* picture = nullptr;
    if (name == StandardOutputName || EndsWithIgnoringCase(name, ".png")) {
        picture = &o.Plot;
    } else if (EndsWithIgnoringCase(name, ".svg")) {
        picture = &o.SvgPlot;
    } else {
        return "The plot must be a .png or .svg file: " + name;
    }
    if (picture->has_value()) {
        return "The option --plot is given twice for one kind of picture: " + **picture + " and " +
               name;
    }
    *picture = name;
    return {};
}

// The kinds of file an output's name may ask for.
std::string CheckOutputName(std::optional<std::string> RunOptions::*output,
                            const std::string& name) {
    if (output == &RunOptions::Report && name != StandardOutputName &&
        !EndsWithIgnoringCase(name, ".pdf")) {
        return "The report must be a .pdf file: " + name;
    }
    return {};
}

template <std::size_t Kind> std::string StoreOutput(BatchOptions& o, const Values& v) {
    constexpr auto output = OutputKinds[Kind].Name;
    if (v[0].empty()) {
        return "The option " + std::string(OutputKinds[Kind].Option) +
               " needs a file name, not an empty text";
    }
    if (std::string refused = CheckOutputName(output, v[0]); !refused.empty()) {
        return refused;
    }
    o.*output = v[0];
    return {};
}

// The table's name chooses its format; any other name would get CSV under a name that
// promises something else (a spreadsheet opening x.xlsx finds no workbook in it).
std::string StoreTable(BatchOptions& o, const Values& v) {
    const std::string& name = v[0];
    if (name != StandardOutputName && !EndsWithIgnoringCase(name, ".csv") &&
        !EndsWithIgnoringCase(name, ".tsv")) {
        return "The table must be a .csv or .tsv file, or - for the standard output: " + name;
    }
    o.Table = name;
    return {};
}

// Enough workers for any machine, few enough that a typing slip cannot start thousands.
constexpr int MaxJobs = 1024;

std::string StoreJobs(BatchOptions& o, const Values& v) {
    const std::string_view text = v[0];
    int jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || jobs < 1 ||
        jobs > MaxJobs) {
        return "Invalid number of jobs \"" + v[0] + "\": give a whole number from 1 to " +
               std::to_string(MaxJobs);
    }
    o.Jobs = jobs;
    return {};
}

std::string StoreChannel(BatchOptions& o, const Values& v) {
    if (v[0].empty()) {
        return "--channel: give a channel's name or its number, from 1";
    }
    o.Channel = v[0];
    return {};
}

std::string StoreSweep(BatchOptions& o, const Values& v) {
    if (!ParseAbfSweepChoice(v[0], o.Sweeps)) {
        return "--sweep: \"" + v[0] + "\" is neither a sweep number, 1 or more, nor all";
    }
    o.Sweep = o.Sweeps.Number - 1;
    return {};
}

std::string StoreEvery(BatchOptions& o, const Values& v) {
    const std::string_view text = v[0];
    int every = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), every);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || every < 1) {
        return "--every: \"" + v[0] + "\" is not a whole number of 1 or more";
    }
    o.Every = every;
    return {};
}

template <bool BatchOptions::*Field> std::string StoreFlag(BatchOptions& o, const Values&) {
    o.*Field = true;
    return {};
}

template <typename Options, std::optional<std::string> Options::*Field>
std::string StoreText(BatchOptions& o, const Values& v) {
    o.*Field = v[0];
    return {};
}

template <std::optional<TextPair> RunOptions::*Field>
std::string StorePair(BatchOptions& o, const Values& v) {
    o.*Field = TextPair{v[0], v[1]};
    return {};
}

// Refused at once, with the message the run would give, so that no file is touched for it.
std::string StoreCurrent(BatchOptions& o, const Values& v) {
    if (std::string error; !CheckCurrentText("--current", v[0], error)) {
        return error;
    }
    o.Current = v[0];
    return {};
}

std::string StoreNoSettings(BatchOptions& o, const Values&) {
    o.NoSettings = true;
    return {};
}

// In the order in which the options are applied.
constexpr std::array<OptionRule, 28> Options{{
    {"--settings", 1, StoreText<RunOptions, &RunOptions::SettingsFile>},
    {"--no-settings", 0, StoreNoSettings},
    {"--current", 1, StoreCurrent},
    {"--resistance", 1, StoreText<RunOptions, &RunOptions::Resistance>},
    {"--reference-points", 1, StoreText<RunOptions, &RunOptions::ReferencePoints>},
    {"--analytical-points", 1, StoreText<RunOptions, &RunOptions::AnalyticalPoints>},
    {"--time-range", 2, StorePair<&RunOptions::TimeRange>},
    {"--potential-range", 2, StorePair<&RunOptions::PotentialRange>},
    {"--conductance-range", 2, StorePair<&RunOptions::ConductanceRange>},
    {"--evaluate", 1, StoreText<RunOptions, &RunOptions::Evaluate>},
    {"--average", 2, StorePair<&RunOptions::Average>},
    {"--fourier", 2, StorePair<&RunOptions::Fourier>},
    {OutputKinds[0].Option, 1, StoreOutput<0>},
    {OutputKinds[1].Option, 1, StoreOutput<1>},
    {"--plot", 1, StorePlot, true},
    {"--size", 1, StoreSize},
    {OutputKinds[4].Option, 1, StoreOutput<4>},
    {OutputKinds[5].Option, 1, StoreOutput<5>},
    {"--table", 1, StoreTable},
    {"--no-header", 0, StoreFlag<&BatchOptions::NoHeader>},
    {"--jobs", 1, StoreJobs},
    {"--quiet", 0, StoreFlag<&BatchOptions::Quiet>},
    {"--channel", 1, StoreChannel},
    {"--sweep", 1, StoreSweep},
    {"--every", 1, StoreEvery},
    {"--recompute", 1, StoreText<BatchOptions, &BatchOptions::Recompute>},
    {"--base", 1, StoreText<BatchOptions, &BatchOptions::Base>},
    {"--follow-links", 0, StoreFlag<&BatchOptions::FollowLinks>},
}};

const OptionRule* FindOption(std::string_view name) {
    for (const OptionRule& rule : Options) {
        if (rule.Name == name) {
            return &rule;
        }
    }
    return nullptr;
}

// A value that names an option is an option whose value is missing before it.
bool IsOptionName(std::string_view value) {
    return FindOption(value) != nullptr || value == "--help" || value == "--version";
}

// "-j N" and "-jN" stand for "--jobs N".
bool IsShortJobs(std::string_view argument) {
    return argument.starts_with("-j");
}

// What the options need of each other, checked once all are read.
std::string MissingCompanion(const BatchOptions& o) {
    if (o.Size && !o.Plot && !o.SvgPlot) {
        return "The option --size needs --plot";
    }
    if (o.Spectrum && !o.Fourier) {
        return "The option --spectrum needs --fourier";
    }
    if (o.NoHeader && !o.Table) {
        return "The option --no-header needs --table";
    }
    if (o.NoSettings && o.SettingsFile) {
        return "The options --settings and --no-settings exclude each other";
    }
    if (o.Base && !o.Recompute) {
        return "The option --base needs --recompute";
    }
    return {};
}

// A table computed again takes its recordings and options from its rows.
std::string RecomputeConflict(const std::set<std::string_view>& seen, std::size_t files) {
    for (const std::string_view option : seen) {
        if (option != "--recompute" && option != "--base" && option != "--jobs" &&
            option != "--quiet") {
            return "The option " + std::string(option) +
                   " cannot be given with --recompute: each row names its own options";
        }
    }
    if (files > 0) {
        return "--recompute takes the recordings from the table: give no other file";
    }
    return {};
}

ParseOutcome Refuse(std::string error) {
    ParseOutcome outcome;
    outcome.Error = std::move(error);
    return outcome;
}

} // namespace

ParseOutcome ParseCommandLine(const std::vector<std::string>& arguments) {
    ParseOutcome outcome;
    BatchOptions& o = outcome.Options;
    std::set<std::string_view> seen;
    std::vector<std::string> files;
    std::string lastValueTaker; // the option that took the last argument as its value
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            o.Help = true;
            outcome.Ok = true;
            return outcome;
        }
        if (argument == "--version") {
            o.Version = true;
            outcome.Ok = true;
            return outcome;
        }
        std::vector<std::string> attached; // the value of "-jN"
        if (IsShortJobs(argument) && argument.size() > 2) {
            attached.push_back(argument.substr(2));
        }
        const OptionRule* rule = FindOption(IsShortJobs(argument) ? "--jobs" : argument);
        if (rule == nullptr) {
            return Refuse("Unknown option " + argument + " (see --help)");
        }
        if (!seen.insert(rule->Name).second && !rule->Repeatable) {
            return Refuse("The option " + argument + " is given twice");
        }
        const int arity = attached.empty() ? rule->Arity : 0;
        if (arguments.size() - i - 1 < static_cast<std::size_t>(arity)) {
            return Refuse("The option " + argument + " needs " +
                          (arity == 1 ? std::string("a value") : "two values"));
        }
        Values values(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                      arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1 + arity);
        for (const std::string& value : values) {
            if (IsOptionName(value)) {
                return Refuse("The option " + argument + " is missing its value (" + value +
                              " is an option)");
            }
        }
        // A recording's name as the last value, with no recording before it, was most
        // likely meant as the recording.
        if (arity > 0 && i + static_cast<std::size_t>(arity) + 1 == arguments.size() &&
            files.empty() && EndsWithIgnoringCase(arguments.back(), ".cpt")) {
            lastValueTaker = argument;
        }
        values.insert(values.end(), attached.begin(), attached.end());
        i += static_cast<std::size_t>(arity);
        if (std::string error = rule->Store(o, values); !error.empty()) {
            return Refuse(std::move(error));
        }
    }
    if (o.Recompute) {
        if (std::string conflict = RecomputeConflict(seen, files.size()); !conflict.empty()) {
            return Refuse(std::move(conflict));
        }
        outcome.Ok = true;
        return outcome;
    }
    if (files.empty() && !lastValueTaker.empty()) {
        // "--evaluate relaxation.cpt": the file went to the option as its value.
        return Refuse(
            "The option " + lastValueTaker + " is missing its value: " + arguments.back() +
            " was taken as its value, which leaves no " + "experiment data file (see --help)");
    }
    if (files.empty()) {
        return Refuse("No experiment data file given (see --help)");
    }
    if (std::string missing = MissingCompanion(o); !missing.empty()) {
        return Refuse(std::move(missing));
    }
    o.DataFile = files[0];
    o.Paths = std::move(files);
    outcome.Ok = true;
    return outcome;
}

std::string UsageText() {
    return R"(Usage: korvelin-batch [OPTIONS] FILE.cpt
  or:  korvelin-batch [OPTIONS] PATH...
Evaluates an experiment data file as the Korvelin window does, without a window.
The options are applied in this order, whatever their order on the command line:
  --settings FILE            start from this settings record instead of korvelin.ini in the
                             current directory (which is used when present; else the defaults)
  --no-settings              start from the defaults, even where the current directory holds
                             a korvelin.ini (which is otherwise read, even a stray one)
  --current TEXT             the measuring current, e.g. "-50 pA", in place of the
                             recording's; an ABF recording needs it (its file holds none)
  --resistance TEXT          as typed in the Analysis dialog, e.g. "10 G"
  --reference-points N       as in the Analysis dialog
  --analytical-points N
  --time-range MIN MAX       the two texts, as in the Parameters dialog
  --potential-range MIN MAX
  --conductance-range MIN MAX
  --evaluate K               the conductance evaluation that a Ctrl+click on sample K starts
  --average A B              print the average text for first point A and second point B
  --fourier A B              print the Fourier values for first point A and second point B,
                             one line each, in the order the result field shows them
  --export OUT.txt           write the text export
  --write-settings OUT.ini   write the settings record, as File > Config write would
  --plot OUT.png|OUT.svg     draw the plot as the window shows it, as a PNG picture or as
                             SVG vector graphics (for publications), chosen by the extension;
                             give it twice for both; --size WxH for the client area (default
                             1024x768)
  --report OUT.pdf           the report page, as Print would put it on paper
  --spectrum OUT.csv         the Fourier transform of --fourier as a table (OUT.tsv: tabs)
  --help, --version
  --                         ends the options: every argument after it is a file, even one
                             whose name starts with -
Sample indexes count from 0. Exit status: 0 success; 1 a file that cannot be read or
written, or is not a valid experiment data file; 2 a refused option or an index outside
the samples. On an error nothing is written. "-" as the name for --export, --plot,
--report or --spectrum is the standard output (the plot then as PNG).

Many recordings: each PATH is a .cpt file or a folder, searched for *.cpt in sorted order.
Every recording starts from the same settings and gets the same options; the output names
then need {name}, the recording's file name without its extension (out/{name}.txt).
  --table OUT.csv|OUT.tsv|-  one row of results per recording (- : CSV on standard output)
  --no-header                leave out the table's header row, to join tables later
  -j N, --jobs N             N recordings at a time (default: one per core)
  --quiet                    no notes and no progress line
  --follow-links             search the folders that links in a folder name, too
A failed recording gets its message in the table's status and on standard error, and the
others go on. Exit status: 0 all succeeded; 1 any failed; 2 a usage error, before starting.
The table's settings records go beside it, into OUT.settings/ (keep the two together).

ABF recordings (*.abf, ABF 1 and 2) are read beside .cpt files, and folders are searched
for them too. Each chosen sweep is one recording and one row, with its sweep and channel in
the table's last columns; {name} is then the file's name with -s01, -s02 ... These options
apply to ABF files only (a .cpt file is read as it is):
  --channel NAME|N           the channel, by name or number from 1; by default the first
                             channel in V, mV or uV
  --sweep N|all              the sweep, from 1 (default 1), or every sweep
  --every K                  keep every K-th sample at K times the period; a sweep longer
                             than 16379 samples is refused in its row, naming --every

Checking a table: korvelin-batch --recompute TABLE.csv|TABLE.tsv [--base DIR] [-j N]
computes every row again from the recording, settings and options it names (recordings
relative to the table's folder, or to DIR) and prints each row that differs.
Exit status: 0 all rows identical; 1 any differs; 2 the table cannot be read.
)";
}

std::optional<int> StartCommandLine(int argc, char** argv, BatchOptions& options) {
    ParseOutcome parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.Ok) {
        std::cerr << "korvelin-batch: " << WithoutControls(parsed.Error) << '\n';
        return ExitRefused;
    }
    if (parsed.Options.Help) {
        std::cout << UsageText();
        return ExitOk;
    }
    if (parsed.Options.Version) {
        std::cout << VersionLine("korvelin-batch") << '\n';
        return ExitOk;
    }
    options = std::move(parsed.Options);
    return std::nullopt;
}

} // namespace korvelin::batch
