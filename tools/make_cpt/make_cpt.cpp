// korvelin-make-cpt: the command line, read by its own option table, from which --help is made too.
#include "make_cpt.h"

#include <charconv>
#include <span>

#include "document/document.h"
#include "document/option_table.h"
#include "files/recording_checks.h"
#include "units/units.h"

namespace korvelin::makecpt {
namespace {

using Option = OptionEntry<Options>;

// Turns the command line into an Options value and makes the --help text from the same table.
// ParseArguments looks up each argument, TakeOption cuts off as many values as the entry's arity
// says, and the entry's store function writes them into Options, returning an empty text or the
// refusal that becomes the error. Several stores also set a "given" flag, by which the conversion
// tells a typed value from a default it may replace with one derived from the recording. Checks
// that involve several options wait until the last argument is read, so the order of the options
// does not matter to them.
bool ReadWholeNumber(std::string_view text, int low, int high, int& value) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be consumed, so "12x" is refused, as are an empty text, a leading space
    // or plus sign and a number too large for int. `value` changes only when the number is
    // accepted.
    if (ec != std::errc() || end != text.data() + text.size() || n < low || n > high) {
        return false;
    }
    value = n;
    return true;
}

// The stores of the options, each returning its refusal or an empty text.
namespace stores {

// The member to set is a template argument, so one function serves every option without values and
// each table entry names its own field.
template <auto Field> std::string Flag(Options& o, const OptionValues&, const Option&) {
    o.*Field = true;
    return {};
}

// An empty name is accepted here; ParseArguments refuses it afterwards as a missing output. When
// the option is repeated, the last one wins.
std::string Output(Options& o, const OptionValues& v, const Option&) {
    o.Output = v[0];
    return {};
}

// Columns count from 1, so 0 is refused. On a refusal the field keeps its earlier value.
template <int ColumnSetup::*Field>
std::string Column(Options& o, const OptionValues& v, const Option& option) {
    if (!ReadWholeNumber(v[0], 1, 1000000, o.Columns.*Field)) {
        return std::string(option.Name) + ": " + QuotedText(v[0]) +
               " is not a column number, 1 or more";
    }
    return {};
}

// The quantity is fixed by the table entry, so a unit of potential is not accepted for the times.
// The field is an optional: left empty, it means that the unit was not typed and the title's may
// be used.
template <Quantity Kind, std::optional<ColumnUnit> ColumnSetup::*Field>
std::string Unit(Options& o, const OptionValues& v, const Option& option) {
    const auto unit = FindColumnUnit(v[0], Kind);
    if (!unit) {
        return std::string(option.Name) + ": " + QuotedText(v[0]) + " is none of " +
               std::string(ColumnUnitNames(Kind));
    }
    o.Columns.*Field = unit;
    return {};
}

// The upper bound fits an int, the type in which the factor is handled. AddRecording later divides
// the row count by this value.
std::string Every(Options& o, const OptionValues& v, const Option& option) {
    return ReadAbfEvery(option.Name, v[0], o.Columns.Every, 1000000000);
}

// Accepted here for whatever input is named; main refuses a channel when the input is not an ABF
// file.
std::string Channel(Options& o, const OptionValues& v, const Option& option) {
    return ReadAbfChannelChoice(option.Name, v[0], o.Channel);
}

// The flag records that a sweep was asked for, even when it is the default number 1: for a text
// table main then reads sweeps of an ATF instead of plain columns.
std::string Sweep(Options& o, const OptionValues& v, const Option& option) {
    std::string refused = ReadAbfSweepChoice(option.Name, v[0], o.Sweep);
    o.SweepGiven = refused.empty();
    return refused;
}

// A header text; `given` marks it as chosen on the command line.
template <std::size_t N>
std::string HeaderText(const Option& option, const std::string& value, FixedText<N>& text,
                       bool& given) {
    std::string refused;
    if (!SetHeaderText(option.Name, value, text, refused)) {
        return refused;
    }
    // Marked only once the text has been stored. AddRecording and MakeFile leave a marked text
    // alone and fill in the others from the recording.
    given = true;
    return {};
}

template <RangeTexts ExperimentHeader::*Texts, bool Options::*Given>
std::string Range(Options& o, const OptionValues& v, const Option& option) {
    RangeTexts& texts = o.Header.*Texts;
    // The first text already sets the flag the two share. If the second is then refused,
    // ParseArguments fails and drops its local options, so a half-set range does not get out.
    if (std::string refused = HeaderText(option, v[0], texts.Min, o.*Given); !refused.empty()) {
        return refused;
    }
    return HeaderText(option, v[1], texts.Max, o.*Given);
}

// The flag matters for ABF input, where ParseArguments insists on a typed current instead of the
// default.
std::string Current(Options& o, const OptionValues& v, const Option& option) {
    return HeaderText(option, v[0], o.Header.CurrentText, o.CurrentGiven);
}

// A period given here replaces both the input's own and the mean step of the times, but is still
// multiplied by --every: 0.001 s with --every 10 is stored as 0.01 s.
std::string Period(Options& o, const OptionValues& v, const Option& option) {
    std::string refused;
    if (!ParsePeriod(option.Name, v[0], o.Header.SamplingPeriod, refused)) {
        return refused;
    }
    o.PeriodGiven = true;
    return {};
}

// Does not check the index itself: the named options pass 0 to 3 as constants, and --line passes a
// single digit.
std::string SetLine(Options& o, std::size_t line, const Option& option, const std::string& text) {
    return HeaderText(option, text, o.Header.HeaderLines[line], o.LinesGiven[line]);
}

// The header lines that have an option of their own.
template <std::size_t Line>
std::string NamedLine(Options& o, const OptionValues& v, const Option& option) {
    return SetLine(o, Line, option, v[0]);
}

std::string Line(Options& o, const OptionValues& v, const Option& option) {
    const std::string& n = v[0];
    if (n.size() != 1 || n[0] < '0' || n[0] > '9') {
        return std::string(option.Name) + ": the line number must be 0 to 9, not " + QuotedText(n);
    }
    return SetLine(o, static_cast<std::size_t>(n[0] - '0'), option, v[1]);
}

} // namespace stores

// The options, in the order --help lists them. A short name is an entry of its own, without
// a label: its long name's entry shows both.
constexpr Option OptionTable[] = {
    {"-o", 1, stores::Output},
    {"--output", 1, stores::Output, "-o, --output FILE",
     "the experiment data file to write (required)"},
    {"--time-column", 1, stores::Column<&ColumnSetup::TimeColumn>, "--time-column N",
     "the column of the times, default 1"},
    {"--potential-column", 1, stores::Column<&ColumnSetup::PotentialColumn>, "--potential-column N",
     "the column of the potentials, default 2"},
    {"--time-unit", 1, stores::Unit<Quantity::Time, &ColumnSetup::TimeUnit>, "--time-unit s|ms|us",
     "the unit of the times, instead of the title's"},
    {"--potential-unit", 1, stores::Unit<Quantity::Potential, &ColumnSetup::PotentialUnit>,
     "--potential-unit V|mV|uV",
     "the unit of the potentials, instead of the title's\n"
     "(\xC2\xB5 may stand for u)"},
    {"--split", 0, stores::Flag<&Options::Split>, "--split",
     "writes OUTPUT-01.cpt, OUTPUT-02.cpt ... of at most\n"
     "16379 samples each, with their times kept"},
    {"--every", 1, stores::Every, "--every K",
     "keeps every K-th sample, starting with the first,\n"
     "and multiplies the period by K"},
    {"--channel", 1, stores::Channel, "--channel NAME|N",
     "of an ABF file, the channel to read, by its name or\n"
     "number from 1; by default the first channel in V,\n"
     "mV or \xC2\xB5V. A file without one is refused."},
    {"--sweep", 1, stores::Sweep, "--sweep N|all",
     "of an ABF file or an ATF with columns \"Trace #1\",\n"
     "\"Trace #2\" ..., the sweep to read, from 1 (default\n"
     "1); all writes OUTPUT-s01.cpt, OUTPUT-s02.cpt ...,\n"
     "all of them or none"},
    {"--time-range", 2, stores::Range<&ExperimentHeader::TimeRangeText, &Options::TimeRangeGiven>,
     "--time-range MIN MAX",
     "time axis texts; by default the recording's times,\n"
     "rounded outward, as in \"0\" \"3 s\""},
    {"--potential-range", 2,
     stores::Range<&ExperimentHeader::PotentialRangeText, &Options::PotentialRangeGiven>,
     "--potential-range MIN MAX",
     "potential axis texts; by default the recording's\n"
     "potentials, rounded outward, as in \"-60\" \"-10 mV\""},
    {"--current", 1, stores::Current, "--current TEXT",
     "measuring current, default \"1 uA\"; an ABF file needs\n"
     "it: the file's command waveform is not a measuring\n"
     "current"},
    {"--period", 1, stores::Period, "--period TIME",
     "sampling period in seconds or with a unit; by\n"
     "default the mean step of the times (0.01 s when\n"
     "there are fewer than two times)"},
    {"--date", 1, stores::NamedLine<0>, "--date TEXT", "header line 0"},
    {"--time-of-day", 1, stores::NamedLine<1>, "--time-of-day TEXT", "header line 1"},
    {"--name", 1, stores::NamedLine<2>, "--name TEXT", "header line 2"},
    {"--operator", 1, stores::NamedLine<3>, "--operator TEXT", "header line 3"},
    {"--line", 2, stores::Line, "--line N TEXT", "header line N, 0 to 9 (4 to 9 are comments)"},
    {"-h", 0, stores::Flag<&Options::Help>},
    {"--help", 0, stores::Flag<&Options::Help>, "-h, --help", "this text"},
    {"--version", 0, stores::Flag<&Options::Version>, "--version", "the version of this program"},
};

// Takes the values of the option `args[i]` and stores them; `i` moves past them.
bool TakeOption(const Option& option, const std::vector<std::string>& args, std::size_t& i,
                Options& o, std::string& error) {
    const std::string& arg = args[i];
    const auto count = static_cast<std::size_t>(option.Arity);
    // `i` is a valid index, so the subtraction cannot wrap. With the arguments "--time-range" "0"
    // and i = 0, 2 - 0 - 1 leaves one value where two are needed, which is an error.
    if (args.size() - i - 1 < count) {
        error = arg + " needs " + (count == 1 ? "a value" : std::to_string(count) + " values");
        return false;
    }
    const auto first = args.begin() + static_cast<std::ptrdiff_t>(i) + 1;
    // The values are taken as they stand, even when they start with a dash; otherwise
    // --potential-range -60 "-10 mV" would be read as unknown options.
    const OptionValues values(first, first + static_cast<std::ptrdiff_t>(count));
    // Moves past the values only; the loop in ParseArguments steps past the option itself.
    i += count;
    if (std::string refused = option.Store(o, values, option); !refused.empty()) {
        error = std::move(refused);
        return false;
    }
    return true;
}

} // namespace

// The list of options comes from the table, but the prose around it is written by hand. The limit
// of 16379 samples stands here and in the entry for --split as plain text, while convert.cpp takes
// it from MaxSamples, so a changed limit has to be changed in these texts too.
std::string Usage() {
    return "Usage: korvelin-make-cpt [options] -o OUTPUT.cpt [INPUT]\n"
           "\n"
           "Makes an experiment data file from a table of time and potential, one sample per\n"
           "row, read from INPUT or, without it or when it is -, from standard input: columns\n"
           "as acquisition programs export them, or an Axon Text File (ATF). An INPUT named\n"
           "*.abf is read as an Axon Binary Format recording (ABF 1 or 2): one sweep of one\n"
           "channel, with times from the start of the sweep, potentials in volts from the\n"
           "channel's own unit and scaling, and the period of the file. An INPUT named *.nwb\n"
           "is read for its current-clamp series; an OUTPUT named *.nwb is one NWB file\n"
           "holding every chosen sweep, and may be made from an experiment data file too.\n"
           "\n"
           "Columns are separated by tabs, semicolons, commas or spaces: the first of these\n"
           "that the first line holds, in that order (in a file separated by spaces, commas\n"
           "and semicolons separate as well). A first row without numbers holds the column\n"
           "titles, whose units are used: \"t (ms)\", \"Vm [mV]\", \"time_s\". Without a unit\n"
           "there, times are in seconds and potentials in volts. In files separated by\n"
           "semicolons, tabs or spaces a decimal comma is read as the decimal point\n"
           "(\"-50,2\").\n"
           "Blank lines and lines starting with # are skipped. By default time is read from\n"
           "column 1 and potential from column 2 (--time-column, --potential-column); the\n"
           "other columns are not read, and a note names them.\n"
           "\n"
           "Every row needs as many columns as the first, each time and potential must be a\n"
           "finite number, and the times must not go backwards; otherwise nothing is written\n"
           "and the message names the line and the column. A file holds at most 16379\n"
           "samples: a longer recording is refused unless --split or --every is given (an\n"
           "NWB file holds it whole). When most potentials exceed 10 V, a warning suggests\n"
           "--potential-unit mV.\n"
           "\n"
           "Options:\n" +
           OptionHelp(std::span<const Option>(OptionTable), [](const Option&) { return true; }) +
           OptionHelpLines("--", "ends the options: the argument after it is the\n"
                                 "input, even when its name starts with -") +
           "\n"
           "Range and current texts hold at most 20 characters, header lines 63; they are\n"
           "stored in Windows ANSI (cp1252). With --split every file gets the potential range\n"
           "of the whole recording and a time range of its own; the summary of each part\n"
           "gives the times of its first and last samples.\n"
           "\n"
           "From an ABF file, header lines 0 and 1 get the acquisition date and time of day\n"
           "when the file's are possible, and comment lines 4 to 6 the file name, the sweep\n"
           "and channel and the protocol; options that set those lines win. A sweep longer\n"
           "than 16379 samples is refused as a long table is, naming the sweep; an NWB file\n"
           "holds it whole.\n";
}

bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error) {
    // Filled in locally and moved out at the end, so `options` is unchanged when the arguments are
    // refused.
    Options o;
    // A flag of its own, because the text of the input cannot tell whether one was given: an empty
    // argument or "-" counts as an input too, and another one after it is refused.
    bool haveInput = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only the first "--" ends the options; a second one is taken as the name of the input.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (const Option* option =
                optionsEnded ? nullptr : FindOption(std::span<const Option>(OptionTable), arg)) {
            if (!TakeOption(*option, args, i, o, error)) {
                return false;
            }
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not get here, as it has a single character: it becomes the input and
            // stands for standard input.
            error = "unknown option " + arg;
            return false;
        } else if (!haveInput) {
            o.Input = arg;
            haveInput = true;
        } else {
            error = "more than one input file: " + arg;
            return false;
        }
    }
    // Help and version need no output file, so these checks are passed over for them. Errors found
    // in the loop above still count: an unknown option is refused even beside --help.
    if (!o.Help && !o.Version) {
        if (o.Output.empty()) {
            error = "no output file; give it with -o";
            return false;
        }
        // Runs after the loop, so it sees the header with every option applied.
        if (!CheckHeader(o.Header, error)) {
            return false;
        }
        // "-" is standard input, which main reads as text, so the rule for ABF files does not
        // apply to it.
        if (!o.CurrentGiven && o.Input != "-" && HasAbfExtension(o.Input)) {
            error = std::string(AbfCurrentMissing);
            return false;
        }
        // Compared after the loop because either column may still be at its default: --time-column
        // 2 alone collides with the default potential column 2, while adding --potential-column 1
        // makes it valid.
        if (o.Columns.TimeColumn == o.Columns.PotentialColumn) {
            error = "--time-column and --potential-column name the same column, " +
                    std::to_string(o.Columns.TimeColumn);
            return false;
        }
    }
    options = std::move(o);
    return true;
}

} // namespace korvelin::makecpt
