// The option tables of the command-line tools: each option is one entry with its name, its
// number of values, how its values are stored and refused, and its lines in --help. A tool's
// parser finds its options in its table and its --help is made from the same entries.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin {

using OptionValues = std::vector<std::string>;

template <typename Options> struct OptionEntry {
    std::string_view Name;
    int Arity;
    // Stores the values; returns the refusal when they cannot be stored, else an empty text.
    // It is handed its own entry, whose name its refusals give.
    std::string (*Store)(Options&, const OptionValues&, const OptionEntry&);
    // As --help shows it, "--time-range MIN MAX"; empty for an option --help tells of in its
    // prose instead.
    std::string_view Label = {};
    std::string_view Help = {}; // its lines beside the label, '\n' between them
};

template <typename Entry>
const Entry* FindOption(std::span<const Entry> table, std::string_view name) {
    for (const Entry& entry : table) {
        if (entry.Name == name) {
            return &entry;
        }
    }
    return nullptr;
}

// One option's lines of --help: the label indented by 2 in a column of 27, its help lines
// beside it, each further one under the first.
std::string OptionHelpLines(std::string_view label, std::string_view help);

// The --help lines of the entries of `table` that `listed` keeps, in table order.
template <typename Entry, typename Keep>
std::string OptionHelp(std::span<const Entry> table, Keep listed) {
    std::string text;
    for (const Entry& entry : table) {
        if (!entry.Label.empty() && listed(entry)) {
            text += OptionHelpLines(entry.Label, entry.Help);
        }
    }
    return text;
}

} // namespace korvelin
