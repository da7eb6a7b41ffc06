// korvelin-make-cpt: the command line.
#include "make_cpt.h"

#include <algorithm>
#include <charconv>

#include "document/document.h"
#include "files/recording_checks.h"
#include "units/units.h"

namespace korvelin::makecpt {
namespace {

// Header lines that have an option of their own.
struct NamedLine {
    std::string_view Option;
    int Line;
};
constexpr NamedLine NamedLines[] = {
    {"--date", 0}, {"--time-of-day", 1}, {"--name", 2}, {"--operator", 3}};

bool ReadWholeNumber(std::string_view text, int low, int high, int& value) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < low || n > high) {
        return false;
    }
    value = n;
    return true;
}

enum class Parsed { NotMine, Done, Failed };

// The options that choose columns, units and how a long recording is cut.
Parsed ParseColumnOption(const std::vector<std::string>& args, std::size_t& i, Options& o,
                         std::string& error) {
    const std::string& arg = args[i];
    const bool time = arg.starts_with("--time-");
    if (arg == "--split") {
        o.Split = true;
        return Parsed::Done;
    }
    if (arg != "--time-column" && arg != "--potential-column" && arg != "--time-unit" &&
        arg != "--potential-unit" && arg != "--every" && arg != "--channel" && arg != "--sweep") {
        return Parsed::NotMine;
    }
    if (i + 1 == args.size()) {
        error = arg + " needs a value";
        return Parsed::Failed;
    }
    const std::string& value = args[++i];
    if (arg == "--channel") {
        if (value.empty()) {
            error = "--channel: give a channel's name or its number, from 1";
            return Parsed::Failed;
        }
        o.Channel = value;
    } else if (arg == "--sweep") {
        if (error = ReadAbfSweepChoice(arg, value, o.Sweep); !error.empty()) {
            return Parsed::Failed;
        }
        o.SweepGiven = true;
    } else if (arg == "--every") {
        if (error = ReadAbfEvery(arg, value, o.Columns.Every, 1000000000); !error.empty()) {
            return Parsed::Failed;
        }
    } else if (arg.ends_with("-column")) {
        if (!ReadWholeNumber(value, 1, 1000000,
                             time ? o.Columns.TimeColumn : o.Columns.PotentialColumn)) {
            error = arg + ": " + QuotedText(value) + " is not a column number, 1 or more";
            return Parsed::Failed;
        }
    } else {
        const Quantity quantity = time ? Quantity::Time : Quantity::Potential;
        const auto unit = FindColumnUnit(value, quantity);
        if (!unit) {
            error = arg + ": " + QuotedText(value) + " is none of " +
                    std::string(ColumnUnitNames(quantity));
            return Parsed::Failed;
        }
        (time ? o.Columns.TimeUnit : o.Columns.PotentialUnit) = unit;
    }
    return Parsed::Done;
}

} // namespace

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
           "samples: a longer recording is refused unless --split or --every is given. When\n"
           "most potentials exceed 10 V, a warning suggests --potential-unit mV.\n"
           "\n"
           "Options:\n"
           "  -o, --output FILE          the experiment data file to write (required)\n"
           "  --time-column N            the column of the times, default 1\n"
           "  --potential-column N       the column of the potentials, default 2\n"
           "  --time-unit s|ms|us        the unit of the times, instead of the title's\n"
           "  --potential-unit V|mV|uV   the unit of the potentials, instead of the title's\n"
           "                             (\xC2\xB5 may stand for u)\n"
           "  --split                    writes OUTPUT-01.cpt, OUTPUT-02.cpt ... of at most\n"
           "                             16379 samples each, with their times kept\n"
           "  --every K                  keeps every K-th sample, starting with the first,\n"
           "                             and multiplies the period by K\n"
           "  --channel NAME|N           of an ABF file, the channel to read, by its name or\n"
           "                             number from 1; by default the first channel in V,\n"
           "                             mV or \xC2\xB5V. A file without one is refused.\n"
           "  --sweep N|all              of an ABF file or an ATF with columns \"Trace #1\",\n"
           "                             \"Trace #2\" ..., the sweep to read, from 1 (default\n"
           "                             1); all writes OUTPUT-s01.cpt, OUTPUT-s02.cpt ...,\n"
           "                             all of them or none\n"
           "  --time-range MIN MAX       time axis texts; by default the recording's times,\n"
           "                             rounded outward, as in \"0\" \"3 s\"\n"
           "  --potential-range MIN MAX  potential axis texts; by default the recording's\n"
           "                             potentials, rounded outward, as in \"-60\" \"-10 mV\"\n"
           "  --current TEXT             measuring current, default \"1 uA\"; an ABF file needs\n"
           "                             it: the file's command waveform is not a measuring\n"
           "                             current\n"
           "  --period TIME              sampling period in seconds or with a unit; by\n"
           "                             default the mean step of the times (0.01 s when\n"
           "                             there are fewer than two times)\n"
           "  --date TEXT                header line 0\n"
           "  --time-of-day TEXT         header line 1\n"
           "  --name TEXT                header line 2\n"
           "  --operator TEXT            header line 3\n"
           "  --line N TEXT              header line N, 0 to 9 (4 to 9 are comments)\n"
           "  -h, --help                 this text\n"
           "  --version                  the version of this program\n"
           "  --                         ends the options: the argument after it is the\n"
           "                             input, even when its name starts with -\n"
           "\n"
           "Range and current texts hold at most 20 characters, header lines 63; they are\n"
           "stored in Windows ANSI (cp1252). With --split every file gets the potential range\n"
           "of the whole recording and a time range of its own; the summary of each part\n"
           "gives the times of its first and last samples.\n"
           "\n"
           "From an ABF file, header lines 0 and 1 get the acquisition date and time of day\n"
           "when the file's are possible, and comment lines 4 to 6 the file name, the sweep\n"
           "and channel and the protocol; options that set those lines win. A sweep longer\n"
           "than 16379 samples is refused as a long table is, naming the sweep.\n";
}

bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error) {
    Options o;
    bool haveInput = false;
    bool optionsEnded = false;
    bool currentGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded) {
            if (haveInput) {
                error = "more than one input file: " + arg;
                return false;
            }
            o.Input = arg;
            haveInput = true;
            continue;
        }
        const auto need = [&](std::size_t count) {
            if (i + count < args.size()) {
                return true;
            }
            error = arg + " needs " + (count == 1 ? "a value" : std::to_string(count) + " values");
            return false;
        };
        const auto* named = std::find_if(std::begin(NamedLines), std::end(NamedLines),
                                         [&](const NamedLine& n) { return n.Option == arg; });
        const Parsed column = ParseColumnOption(args, i, o, error);
        if (column == Parsed::Failed) {
            return false;
        }
        if (column == Parsed::Done) {
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            o.Help = true;
        } else if (arg == "--version") {
            o.Version = true;
        } else if (arg == "-o" || arg == "--output") {
            if (!need(1)) {
                return false;
            }
            o.Output = args[++i];
        } else if (arg == "--time-range" || arg == "--potential-range") {
            const bool time = arg == "--time-range";
            RangeTexts& texts = time ? o.Header.TimeRangeText : o.Header.PotentialRangeText;
            (time ? o.TimeRangeGiven : o.PotentialRangeGiven) = true;
            if (!need(2) || !SetHeaderText(arg, args[i + 1], texts.Min, error) ||
                !SetHeaderText(arg, args[i + 2], texts.Max, error)) {
                return false;
            }
            i += 2;
        } else if (arg == "--current") {
            if (!need(1) || !SetHeaderText(arg, args[++i], o.Header.CurrentText, error)) {
                return false;
            }
            currentGiven = true;
        } else if (arg == "--period") {
            if (!need(1) || !ParsePeriod(arg, args[++i], o.Header.SamplingPeriod, error)) {
                return false;
            }
            o.PeriodGiven = true;
        } else if (named != std::end(NamedLines)) {
            auto& line = o.Header.HeaderLines[static_cast<std::size_t>(named->Line)];
            if (!need(1) || !SetHeaderText(arg, args[++i], line, error)) {
                return false;
            }
            o.LinesGiven[static_cast<std::size_t>(named->Line)] = true;
        } else if (arg == "--line") {
            if (!need(2)) {
                return false;
            }
            const std::string& n = args[i + 1];
            if (n.size() != 1 || n[0] < '0' || n[0] > '9') {
                error = "--line: the line number must be 0 to 9, not " + QuotedText(n);
                return false;
            }
            auto& line = o.Header.HeaderLines[static_cast<std::size_t>(n[0] - '0')];
            if (!SetHeaderText(arg, args[i + 2], line, error)) {
                return false;
            }
            o.LinesGiven[static_cast<std::size_t>(n[0] - '0')] = true;
            i += 2;
        } else if (arg.size() > 1 && arg[0] == '-') {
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
    if (!o.Help && !o.Version) {
        if (o.Output.empty()) {
            error = "no output file; give it with -o";
            return false;
        }
        if (!CheckHeader(o.Header, error)) {
            return false;
        }
        if (!currentGiven && o.Input != "-" && HasAbfExtension(o.Input)) {
            error = std::string(AbfCurrentMissing);
            return false;
        }
        if (o.Columns.TimeColumn == o.Columns.PotentialColumn) {
            error = "--time-column and --potential-column name the same column, " +
                    std::to_string(o.Columns.TimeColumn);
            return false;
        }
    }
    o.CurrentGiven = currentGiven;
    options = std::move(o);
    return true;
}

} // namespace korvelin::makecpt
