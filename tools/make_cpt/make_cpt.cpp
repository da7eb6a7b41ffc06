// korvelin-make-cpt: the command line.
#include "make_cpt.h"

#include <algorithm>
#include <charconv>

#include "document/document.h"
#include "document/windows_ansi.h"
#include "units/units.h"

namespace korvelin::makecpt {
namespace {

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

template <std::size_t N>
bool SetText(std::string_view option, std::string_view utf8, FixedText<N>& field,
             std::string& error) {
    std::string ansi;
    if (!korvelin::Utf8ToAnsi(utf8, ansi)) {
        error = std::string(option) + ": " + Quoted(utf8) +
                " holds a character that Windows ANSI (cp1252) does not have";
        return false;
    }
    if (ansi.size() > N - 1) {
        error = std::string(option) + ": " + Quoted(utf8) + " is longer than " +
                std::to_string(N - 1) + " characters";
        return false;
    }
    field.Set(ansi);
    return true;
}

std::string WithoutSpaces(std::string_view text) {
    std::string s(text);
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// A bare number of seconds, or a time with its unit ("10 ms").
bool ParsePeriod(std::string_view text, Real& seconds) {
    const std::string s = WithoutSpaces(text);
    if (ReadNumber(s, seconds)) {
        return true;
    }
    AxisRange range;
    if (!ParseRange("0", s, TimeUnits(), range)) {
        return false;
    }
    seconds = range.Max;
    return true;
}

bool CheckHeader(const ExperimentHeader& h, std::string& error) {
    AxisRange range;
    if (!ParseTimeRange(h.TimeRangeText, range)) {
        error = "--time-range: " + Quoted(h.TimeRangeText.Min.View()) + " to " +
                Quoted(h.TimeRangeText.Max.View()) +
                " is not a range; the maximum needs a unit, as in \"0\" \"100 s\"";
        return false;
    }
    if (!ParsePotentialRange(h.PotentialRangeText, range)) {
        error = "--potential-range: " + Quoted(h.PotentialRangeText.Min.View()) + " to " +
                Quoted(h.PotentialRangeText.Max.View()) +
                " is not a range; the maximum needs a unit, as in \"-80\" \"20 mV\"";
        return false;
    }
    Real amperes;
    if (!ParseCurrent(h.CurrentText.View(), amperes)) {
        error = "--current: " + Quoted(h.CurrentText.View()) + " is not a current, as in \"1 nA\"";
        return false;
    }
    return true;
}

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
        arg != "--potential-unit" && arg != "--every") {
        return Parsed::NotMine;
    }
    if (i + 1 == args.size()) {
        error = arg + " needs a value";
        return Parsed::Failed;
    }
    const std::string& value = args[++i];
    if (arg == "--every") {
        if (!ReadWholeNumber(value, 1, 1000000000, o.Columns.Every)) {
            error = "--every: " + Quoted(value) + " is not a whole number of 1 or more";
            return Parsed::Failed;
        }
    } else if (arg.ends_with("-column")) {
        if (!ReadWholeNumber(value, 1, 1000000,
                             time ? o.Columns.TimeColumn : o.Columns.PotentialColumn)) {
            error = arg + ": " + Quoted(value) + " is not a column number, 1 or more";
            return Parsed::Failed;
        }
    } else {
        const Quantity quantity = time ? Quantity::Time : Quantity::Potential;
        const auto unit = FindColumnUnit(value, quantity);
        if (!unit) {
            error = arg + ": " + Quoted(value) + " is none of " +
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
           "as acquisition programs export them, or an Axon Text File (ATF).\n"
           "\n"
           "Columns are separated by tabs, semicolons, commas or spaces: the first of these\n"
           "that the first line holds, in that order (in a file separated by spaces, commas\n"
           "and semicolons separate as well). A first row without numbers holds the column\n"
           "titles, whose units are used: \"t (ms)\", \"Vm [mV]\", \"time_s\". Without a unit\n"
           "there, times are in seconds and potentials in volts. In files separated by\n"
           "semicolons, tabs or spaces a decimal comma is read as the decimal point\n"
           "(\"-50,2\").\n"
           "Blank lines and lines starting with # are skipped. Time is read from column 1 and\n"
           "potential from column 2; further columns are not read.\n"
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
           "  --time-range MIN MAX       time axis texts; by default the recording's times,\n"
           "                             rounded outward, as in \"0\" \"3 s\"\n"
           "  --potential-range MIN MAX  potential axis texts; by default the recording's\n"
           "                             potentials, rounded outward, as in \"-60\" \"-10 mV\"\n"
           "  --current TEXT             measuring current, default \"1 uA\"\n"
           "  --period TIME              sampling period in seconds or with a unit; by\n"
           "                             default the mean step of the times (0.01 s when\n"
           "                             there are fewer than two times)\n"
           "  --date TEXT                header line 0\n"
           "  --time-of-day TEXT         header line 1\n"
           "  --name TEXT                header line 2\n"
           "  --operator TEXT            header line 3\n"
           "  --line N TEXT              header line N, 0 to 9 (4 to 9 are comments)\n"
           "  -h, --help                 this text\n"
           "\n"
           "Range and current texts hold at most 20 characters, header lines 63; they are\n"
           "stored in Windows ANSI (cp1252). With --split every file gets the potential range\n"
           "of the whole recording and a time range of its own.\n";
}

bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error) {
    Options o;
    bool haveInput = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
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
        } else if (arg == "-o" || arg == "--output") {
            if (!need(1)) {
                return false;
            }
            o.Output = args[++i];
        } else if (arg == "--time-range" || arg == "--potential-range") {
            const bool time = arg == "--time-range";
            RangeTexts& texts = time ? o.Header.TimeRangeText : o.Header.PotentialRangeText;
            (time ? o.TimeRangeGiven : o.PotentialRangeGiven) = true;
            if (!need(2) || !SetText(arg, args[i + 1], texts.Min, error) ||
                !SetText(arg, args[i + 2], texts.Max, error)) {
                return false;
            }
            i += 2;
        } else if (arg == "--current") {
            if (!need(1) || !SetText(arg, args[++i], o.Header.CurrentText, error)) {
                return false;
            }
        } else if (arg == "--period") {
            if (!need(1)) {
                return false;
            }
            if (!ParsePeriod(args[++i], o.Header.SamplingPeriod)) {
                error = "--period: " + Quoted(args[i]) + " is not a time, as in 0.01 or \"10 ms\"";
                return false;
            }
            if (!(Extended(o.Header.SamplingPeriod) > 0)) {
                error = "--period: " + Quoted(args[i]) + " is not more than 0";
                return false;
            }
            o.PeriodGiven = true;
        } else if (named != std::end(NamedLines)) {
            auto& line = o.Header.HeaderLines[static_cast<std::size_t>(named->Line)];
            if (!need(1) || !SetText(arg, args[++i], line, error)) {
                return false;
            }
        } else if (arg == "--line") {
            if (!need(2)) {
                return false;
            }
            const std::string& n = args[i + 1];
            if (n.size() != 1 || n[0] < '0' || n[0] > '9') {
                error = "--line: the line number must be 0 to 9, not " + Quoted(n);
                return false;
            }
            auto& line = o.Header.HeaderLines[static_cast<std::size_t>(n[0] - '0')];
            if (!SetText(arg, args[i + 2], line, error)) {
                return false;
            }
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
    if (!o.Help) {
        if (o.Output.empty()) {
            error = "no output file; give it with -o";
            return false;
        }
        if (!CheckHeader(o.Header, error)) {
            return false;
        }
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
