// The command line of korvelin-batch: the option table, its reader and the help text.
#include "batch_options.h"

#include <array>
#include <charconv>
#include <iostream>
#include <set>
#include <string_view>

namespace korvelin::batch {
namespace {

using Values = std::vector<std::string>;

struct OptionRule {
    std::string_view Name;
    int Arity;
    // Stores the values; returns an error text when they cannot be stored.
    std::string (*Store)(BatchOptions&, const Values&);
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

std::string StorePlot(BatchOptions& o, const Values& v) {
    if (v[0] == StandardOutputName || EndsWithIgnoringCase(v[0], ".png")) {
        o.PlotFormat = PictureFormat::Png;
    } else if (EndsWithIgnoringCase(v[0], ".svg")) {
        o.PlotFormat = PictureFormat::Svg;
    } else {
        return "The plot must be a .png or .svg file: " + v[0];
    }
    o.Plot = v[0];
    return {};
}

std::string StoreReport(BatchOptions& o, const Values& v) {
    if (v[0] != StandardOutputName && !EndsWithIgnoringCase(v[0], ".pdf")) {
        return "The report must be a .pdf file: " + v[0];
    }
    o.Report = v[0];
    return {};
}

template <std::optional<std::string> BatchOptions::*Field>
std::string StoreText(BatchOptions& o, const Values& v) {
    o.*Field = v[0];
    return {};
}

template <std::optional<TextPair> BatchOptions::*Field>
std::string StorePair(BatchOptions& o, const Values& v) {
    o.*Field = TextPair{v[0], v[1]};
    return {};
}

// In the order in which the options are applied.
constexpr std::array<OptionRule, 15> Options{{
    {"--settings", 1, StoreText<&BatchOptions::SettingsFile>},
    {"--resistance", 1, StoreText<&BatchOptions::Resistance>},
    {"--reference-points", 1, StoreText<&BatchOptions::ReferencePoints>},
    {"--analytical-points", 1, StoreText<&BatchOptions::AnalyticalPoints>},
    {"--time-range", 2, StorePair<&BatchOptions::TimeRange>},
    {"--potential-range", 2, StorePair<&BatchOptions::PotentialRange>},
    {"--conductance-range", 2, StorePair<&BatchOptions::ConductanceRange>},
    {"--evaluate", 1, StoreText<&BatchOptions::Evaluate>},
    {"--average", 2, StorePair<&BatchOptions::Average>},
    {"--fourier", 2, StorePair<&BatchOptions::Fourier>},
    {"--export", 1, StoreText<&BatchOptions::Export>},
    {"--write-settings", 1, StoreText<&BatchOptions::WriteSettings>},
    {"--plot", 1, StorePlot},
    {"--size", 1, StoreSize},
    {"--report", 1, StoreReport},
}};

const OptionRule* FindOption(std::string_view name) {
    for (const OptionRule& rule : Options) {
        if (rule.Name == name) {
            return &rule;
        }
    }
    return nullptr;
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
        const OptionRule* rule = FindOption(argument);
        if (rule == nullptr) {
            return Refuse("Unknown option " + argument + " (see --help)");
        }
        if (!seen.insert(rule->Name).second) {
            return Refuse("The option " + argument + " is given twice");
        }
        if (arguments.size() - i - 1 < static_cast<std::size_t>(rule->Arity)) {
            return Refuse("The option " + argument + " needs " +
                          (rule->Arity == 1 ? std::string("a value") : "two values"));
        }
        const Values values(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                            arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1 + rule->Arity);
        i += static_cast<std::size_t>(rule->Arity);
        if (std::string error = rule->Store(o, values); !error.empty()) {
            return Refuse(std::move(error));
        }
    }
    if (files.empty()) {
        return Refuse("No experiment data file given (see --help)");
    }
    if (files.size() > 1) {
        return Refuse("More than one experiment data file given: " + files[0] + ", " + files[1]);
    }
    if (o.Size && !o.Plot) {
        return Refuse("The option --size needs --plot");
    }
    o.DataFile = files[0];
    outcome.Ok = true;
    return outcome;
}

std::string UsageText() {
    return R"(Usage: korvelin-batch [OPTIONS] FILE.cpt
Evaluates an experiment data file as the Korvelin window does, without a window.
The options are applied in this order, whatever their order on the command line:
  --settings FILE            start from this settings record instead of korvelin.ini in the
                             current directory (which is used when present; else the defaults)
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
  --write-settings OUT.ini   write the settings record, as "&Config write" would
  --plot OUT.png|OUT.svg     draw the plot as the window shows it, as a PNG picture or as
                             SVG vector graphics (for publications), chosen by the extension;
                             --size WxH for the client area (default 1024x768)
  --report OUT.pdf           the report page, as Print would put it on paper
  --help, --version
Sample indexes count from 0. Exit status: 0 success; 1 a file that cannot be read or
written, or is not a valid experiment data file; 2 a refused option or an index outside
the samples. On an error nothing is written. "-" as the name for --export, --plot or
--report is the standard output (the plot then as PNG).
)";
}

std::optional<int> StartCommandLine(int argc, char** argv, BatchOptions& options) {
    ParseOutcome parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.Ok) {
        std::cerr << "korvelin-batch: " << parsed.Error << '\n';
        return ExitRefused;
    }
    if (parsed.Options.Help) {
        std::cout << UsageText();
        return ExitOk;
    }
    if (parsed.Options.Version) {
        std::cout << "korvelin-batch " << KORVELIN_VERSION << '\n';
        return ExitOk;
    }
    options = std::move(parsed.Options);
    return std::nullopt;
}

} // namespace korvelin::batch
