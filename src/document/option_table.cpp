// The lines of --help made from an option table.
#include "document/option_table.h"

namespace korvelin {

std::string OptionHelpLines(std::string_view label, std::string_view help) {
    constexpr std::size_t HelpColumn = 29; // 2 of indent, then 27 for the label
    std::string lines = "  " + std::string(label);
    if (help.empty()) {
        return lines + '\n';
    }
    lines.append(lines.size() < HelpColumn ? HelpColumn - lines.size() : 1, ' ');
    for (std::size_t start = 0;;) {
        const std::size_t end = help.find('\n', start);
        lines += help.substr(start, end - start);
        lines += '\n';
        if (end == std::string_view::npos) {
            return lines;
        }
        lines.append(HelpColumn, ' ');
        start = end + 1;
    }
}

} // namespace korvelin
