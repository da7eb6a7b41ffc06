// How the options of the command table store their values, and what they refuse at once, so
// that a mistyped command is refused before a file is touched.
#include "run/command_table.h"

#include <algorithm>
#include <charconv>

#include "files/recording_checks.h"

namespace korvelin {
namespace {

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

// Enough workers for any machine, few enough that a typing slip cannot start thousands.
constexpr int MaxJobs = 1024;

} // namespace

bool EndsWithExtension(std::string_view name, std::string_view extension) {
    return EndsWithIgnoringCase(name, extension);
}

namespace stores {

std::string Text(CommandOptions& o, const OptionValues& v, const CommandOption& option) {
    o.*option.Text = v[0];
    return {};
}

std::string Pair(CommandOptions& o, const OptionValues& v, const CommandOption& option) {
    o.*option.Pair = TextPair{v[0], v[1]};
    return {};
}

// The report's name must ask for a PDF file; the other outputs take any name.
std::string Output(CommandOptions& o, const OptionValues& v, const CommandOption& option) {
    const std::string& name = v[0];
    if (name.empty()) {
        return "The option " + std::string(option.Name) + " needs a file name, not an empty text";
    }
    if (option.Text == &RunOptions::Report && name != StandardOutputName &&
        !EndsWithIgnoringCase(name, ".pdf")) {
        return "The report must be a .pdf file: " + name;
    }
    o.*option.Text = name;
    return {};
}

// Refused at once, with the message the run would give, so that no file is touched for it.
std::string Current(CommandOptions& o, const OptionValues& v, const CommandOption& option) {
    if (std::string error; !CheckCurrentText(option.Name, v[0], error)) {
        return error;
    }
    o.Current = v[0];
    return {};
}

// The plot's name chooses its format; each format may be asked for once.
std::string Plot(CommandOptions& o, const OptionValues& v, const CommandOption& option) {
    const std::string& name = v[0];
    if (name.empty()) {
        return "The option --plot needs a file name, not an empty text";
    }
    std::optional<std::string>* picture = nullptr;
    if (name == StandardOutputName || EndsWithIgnoringCase(name, ".png")) {
        picture = &(o.*option.Text);
    } else if (EndsWithIgnoringCase(name, ".svg")) {
        picture = &(o.*option.Second);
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

std::string Size(CommandOptions& o, const OptionValues& v, const CommandOption&) {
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

// The table's name chooses its format; any other name would get CSV under a name that
// promises something else (a spreadsheet opening x.xlsx finds no workbook in it).
std::string Table(CommandOptions& o, const OptionValues& v, const CommandOption&) {
    const std::string& name = v[0];
    if (name != StandardOutputName && !EndsWithIgnoringCase(name, ".csv") &&
        !EndsWithIgnoringCase(name, ".tsv")) {
        return "The table must be a .csv or .tsv file, or - for the standard output: " + name;
    }
    o.Table = name;
    return {};
}

std::string Jobs(CommandOptions& o, const OptionValues& v, const CommandOption&) {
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

std::string Channel(CommandOptions& o, const OptionValues& v, const CommandOption& option) {
    return ReadAbfChannelChoice(option.Name, v[0], o.Channel);
}

std::string Sweep(CommandOptions& o, const OptionValues& v, const CommandOption& option) {
    if (std::string refused = ReadAbfSweepChoice(option.Name, v[0], o.Sweeps); !refused.empty()) {
        return refused;
    }
    o.Sweep = o.Sweeps.Number - 1;
    return {};
}

std::string Every(CommandOptions& o, const OptionValues& v, const CommandOption& option) {
    return ReadAbfEvery(option.Name, v[0], o.Every);
}

std::string Shard(CommandOptions& o, const OptionValues& v, const CommandOption& option) {
    ShardChoice shard;
    if (std::string refused = ReadShardChoice(option.Name, v[0], shard); !refused.empty()) {
        return refused;
    }
    o.Shard = shard;
    return {};
}

std::string Merge(CommandOptions& o, const OptionValues& v, const CommandOption&) {
    const std::string& name = v[0];
    if (!EndsWithIgnoringCase(name, ".csv") && !EndsWithIgnoringCase(name, ".tsv")) {
        return "The merged table must be a .csv or .tsv file: " + name;
    }
    o.Merge = name;
    return {};
}

} // namespace stores

std::string CommandOptionHelp(std::initializer_list<OptionKind> kinds) {
    return OptionHelp(std::span<const CommandOption>(CommandOptionTable),
                      [kinds](const CommandOption& option) {
                          return std::find(kinds.begin(), kinds.end(), option.Kind) != kinds.end();
                      });
}

} // namespace korvelin
