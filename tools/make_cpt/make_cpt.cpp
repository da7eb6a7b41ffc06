// korvelin-make-cpt: the command line and the columns of samples.
#include "make_cpt.h"

#include <algorithm>
#include <sstream>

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

} // namespace

std::string Usage() {
    return "Usage: korvelin-make-cpt [options] -o OUTPUT.cpt [INPUT]\n"
           "\n"
           "Makes an experiment data file from columns of time (seconds) and potential (volts),\n"
           "one sample per line, read from INPUT or, without it or when it is -, from standard\n"
           "input. The columns are separated by spaces, tabs, a comma or a semicolon; blank\n"
           "lines and lines starting with # are skipped. At most 16379 samples.\n"
           "\n"
           "Options:\n"
           "  -o, --output FILE          the experiment data file to write (required)\n"
           "  --time-range MIN MAX       time axis texts, default \"0\" \"100 s\"\n"
           "  --potential-range MIN MAX  potential axis texts, default \"-1\" \"1 V\"\n"
           "  --current TEXT             measuring current, default \"1 uA\"\n"
           "  --period TIME              sampling period in seconds or with a unit, default "
           "0.01\n"
           "  --date TEXT                header line 0\n"
           "  --time-of-day TEXT         header line 1\n"
           "  --name TEXT                header line 2\n"
           "  --operator TEXT            header line 3\n"
           "  --line N TEXT              header line N, 0 to 9 (4 to 9 are comments)\n"
           "  -h, --help                 this text\n"
           "\n"
           "Range and current texts hold at most 20 characters, header lines 63; they are\n"
           "stored in Windows ANSI (cp1252).\n";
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
        if (arg == "-h" || arg == "--help") {
            o.Help = true;
        } else if (arg == "-o" || arg == "--output") {
            if (!need(1)) {
                return false;
            }
            o.Output = args[++i];
        } else if (arg == "--time-range" || arg == "--potential-range") {
            RangeTexts& texts =
                arg == "--time-range" ? o.Header.TimeRangeText : o.Header.PotentialRangeText;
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
    }
    options = std::move(o);
    return true;
}

bool ReadColumns(std::istream& in, std::vector<Sample>& samples, std::string& error) {
    std::vector<Sample> read;
    std::string text;
    for (int lineNumber = 1; std::getline(in, text); ++lineNumber) {
        std::replace_if(
            text.begin(), text.end(),
            [](char c) { return c == '\t' || c == ',' || c == ';' || c == '\r'; }, ' ');
        std::istringstream fields(text);
        std::string time, potential, extra;
        if (!(fields >> time) || time[0] == '#') {
            continue;
        }
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (!(fields >> potential) || (fields >> extra)) {
            error = where + "expected two numbers, time and potential";
            return false;
        }
        Sample s;
        if (!ReadNumber(time, s.Time) || !ReadNumber(potential, s.Potential)) {
            error = where + "not a number, or beyond the range of the file's numbers";
            return false;
        }
        if (read.size() == static_cast<std::size_t>(MaxSamples)) {
            error = where + "more than " + std::to_string(MaxSamples) + " samples";
            return false;
        }
        read.push_back(s);
    }
    if (in.bad()) {
        error = "the input could not be read";
        return false;
    }
    samples = std::move(read);
    return true;
}

} // namespace korvelin::makecpt
