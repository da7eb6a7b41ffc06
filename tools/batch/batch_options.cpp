// The command line of korvelin-batch: the reader of the command table's options and the help
// text made from it.
#include "batch_options.h"

#include <array>
#include <charconv>
#include <iostream>
#include <set>
#include <string_view>

#include "document/shown_text.h"
#include "document/version_text.h"
#include "run/command_table.h"

namespace korvelin::batch {
namespace {

// A value that names an option is an option whose value is missing before it.
bool IsOptionName(std::string_view value) {
    // Only a whole name counts, so a value such as "-1" still passes as a value. --help and
    // --version are named here because the parser handles them itself, before it asks the table.
    return FindCommandOption(value) != nullptr || value == "--help" || value == "--version";
}

// "-j N" and "-jN" stand for "--jobs N".
bool IsShortJobs(std::string_view argument) {
    return argument.starts_with("-j");
}

// What the options need of each other, checked once all are read.
std::string MissingCompanion(const BatchOptions& o) {
    // The first rule broken is the one reported, so the order decides the message. An empty string
    // means that nothing is wrong.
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
    // The optional is tested first, since *o.Table may be read only when a table was named. Past
    // this check --shard is sure to have a table file.
    if (o.Shard && (!o.Table || *o.Table == StandardOutputName)) {
        return "The option --shard needs --table with a file, beside which the part's note goes";
    }
    if (o.Shard && o.NoHeader) {
        return "The options --shard and --no-header exclude each other: the merge takes the "
               "parts' headers";
    }
    return {};
}

// A table computed again takes its recordings and options from its rows.
std::string RecomputeConflict(const std::set<std::string_view>& seen, std::size_t files) {
    // The set holds the table's names, so "-j4" appears as --jobs. It is sorted, so with two
    // unwanted options the first in alphabetical order is named, not the first typed.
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

// A merge only puts tables together.
std::string MergeConflict(const std::set<std::string_view>& seen, std::size_t files) {
    for (const std::string_view option : seen) {
        if (option != "--merge" && option != "--quiet") {
            return "The option " + std::string(option) +
                   " cannot be given with --merge: the parts were run with their options";
        }
    }
    if (files == 0) {
        return "--merge needs the tables of the parts: --merge OUT.csv PART.csv...";
    }
    return {};
}

// Starts from a new outcome, whose Ok is false, so the options read up to the error are not handed
// back.
ParseOutcome Refuse(std::string error) {
    ParseOutcome outcome;
    outcome.Error = std::move(error);
    return outcome;
}

} // namespace

// One pass reads the arguments: an option is looked up in the command table and its Store writes
// the values into the options, while the rest is gathered as files. Rules between options wait
// until the pass is over, because the options may come in any order. Then a merge, a recompute and
// a plain run each have checks of their own.
ParseOutcome ParseCommandLine(const std::vector<std::string>& arguments) {
    ParseOutcome outcome;
    BatchOptions& o = outcome.Options;
    std::set<std::string_view> seen;
    std::vector<std::string> files;
    std::string lastValueTaker; // the option that took the last argument as its value
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument count as files; the size is tested first, so
        // argument[0] is read only when there is one.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Ends the reading at once, so nothing after it is checked; an error before it has already
        // been returned.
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
        const CommandOption* rule = FindCommandOption(IsShortJobs(argument) ? "--jobs" : argument);
        if (rule == nullptr) {
            return Refuse("Unknown option " + argument + " (see --help)");
        }
        // The rule's name is recorded, not the spelling, so "-j 2 --jobs 4" counts as the same
        // option twice.
        if (!seen.insert(rule->Name).second && !rule->Repeatable) {
            return Refuse("The option " + argument + " is given twice");
        }
        const int arity = attached.empty() ? rule->Arity : 0;
        // i is below the size, so the unsigned subtraction cannot wrap. With 4 arguments and the
        // option at i = 2 one argument follows: enough for an arity of 1, refused for 2.
        if (arguments.size() - i - 1 < static_cast<std::size_t>(arity)) {
            return Refuse("The option " + argument + " needs " +
                          (arity == 1 ? std::string("a value") : "two values"));
        }
        OptionValues values(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                            arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1 + arity);
        for (const std::string& value : values) {
            // Without this, "--table --quiet" would take --quiet as the table's name and silently
            // drop the option.
            if (IsOptionName(value)) {
                return Refuse("The option " + argument + " is missing its value (" + value +
                              " is an option)");
            }
        }
        // A recording's name as the last value, with no recording before it, was most
        // likely meant as the recording.
        if (arity > 0 && i + static_cast<std::size_t>(arity) + 1 == arguments.size() &&
            files.empty() && EndsWithExtension(arguments.back(), ".cpt")) {
            // Remembered, not refused: a merge or a recompute returns before this is used, and
            // Store may still find its own error first. For "--evaluate relaxation.cpt", i is 0,
            // the arity 1 and the count 2, so the value is the last argument.
            lastValueTaker = argument;
        }
        values.insert(values.end(), attached.begin(), attached.end());
        i += static_cast<std::size_t>(arity);
        if (std::string error = rule->Store(o, values, *rule); !error.empty()) {
            return Refuse(std::move(error));
        }
    }
    if (o.Merge) {
        if (std::string conflict = MergeConflict(seen, files.size()); !conflict.empty()) {
            return Refuse(std::move(conflict));
        }
        o.Paths = std::move(files);
        outcome.Ok = true;
        return outcome;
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
    // Reached only without --merge and --recompute, so --base is refused here whenever it was
    // given.
    if (std::string missing = MissingCompanion(o); !missing.empty()) {
        return Refuse(std::move(missing));
    }
    // Copied before the move below, which leaves files without its contents.
    o.DataFile = files[0];
    o.Paths = std::move(files);
    outcome.Ok = true;
    return outcome;
}

std::string UsageText() {
    // The lists of options come from the command table, chosen by kind, so that help and parser
    // agree; --help, --version and -- are written by hand because the parser treats them apart
    // from the table. The raw strings keep their line breaks as they stand, and the exit statuses
    // in them are plain text that has to be changed by hand along with the code.
    return "Usage: korvelin-batch [OPTIONS] FILE.cpt\n"
           "  or:  korvelin-batch [OPTIONS] PATH...\n"
           "Evaluates an experiment data file as the Korvelin window does, without a window.\n"
           "The options are applied in this order, whatever their order on the command line:\n" +
           CommandOptionHelp({OptionKind::Settings, OptionKind::Row, OptionKind::Output}) +
           OptionHelpLines("--help, --version", "") +
           OptionHelpLines("--", "ends the options: every argument after it is a file, even one\n"
                                 "whose name starts with -") +
           R"(Sample indexes count from 0. Exit status: 0 success; 1 a file that cannot be read or
written, or is not a valid experiment data file; 2 a refused option or an index outside
the samples. On an error nothing is written. "-" as the name for --export, --plot,
--report or --spectrum is the standard output (the plot then as PNG).

Many recordings: each PATH is a .cpt file or a folder, searched for *.cpt in sorted order.
Every recording starts from the same settings and gets the same options; the output names
then need {name}, the recording's file name without its extension (out/{name}.txt).
)" + CommandOptionHelp({OptionKind::BatchOnly}) +
           R"(A failed recording gets its message in the table's status and on standard error, and the
others go on. Exit status: 0 all succeeded; 1 any failed; 2 a usage error, before starting.
The table's settings records go beside it, into OUT.settings/ (keep the two together).

ABF recordings (*.abf, ABF 1 and 2) and NWB files (*.nwb, their current-clamp series as
sweeps) are read beside .cpt files, and folders are searched for them too. Each chosen sweep
is one recording and one row, with its sweep and channel in the table's last columns; {name}
is then the file's name with -s01, -s02 ... These options apply to ABF and NWB files only (a
.cpt file is read as it is):
)" + CommandOptionHelp({OptionKind::AbfChoice}) +
           R"(
Checking a table: korvelin-batch --recompute TABLE.csv|TABLE.tsv [--base DIR] [-j N]
computes every row again from the recording, settings and options it names (recordings
relative to the table's folder, or to DIR) and prints each row that differs.
Exit status: 0 all rows identical; 1 any differs; 2 the table cannot be read.

Merging parts: korvelin-batch --merge OUT.csv|OUT.tsv PART...
puts the tables of the parts of one split (--shard K/N, each PART with its settings
folder) together into the table one run over all the recordings makes, byte for byte,
with its settings folder. Parts of different splits, versions, settings or headers, a part
missing or given twice, and a recording in two parts are refused, and nothing is written.
Exit status: 0 merged; 1 a file that cannot be read or written; 2 the parts are refused.
)";
}

std::optional<int> StartCommandLine(int argc, char** argv, BatchOptions& options) {
    // Skips the program's name in argv[0]; argc must be at least 1, or the range would be
    // reversed.
    ParseOutcome parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.Ok) {
        // The message can quote arguments as typed, so it goes through WithoutControls before it
        // is printed.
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
    // Reached only when a run is to follow; on every other way out the caller's options are
    // untouched. nullopt tells the caller to go on, while any status, ExitOk too, means stop.
    options = std::move(parsed.Options);
    return std::nullopt;
}

} // namespace korvelin::batch
