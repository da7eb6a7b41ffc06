// The strings of one line of the vectors' manifest, in order. The lines are flat objects
// whose strings hold no escapes, so the strings are what stands between pairs of quotes.
#pragma once

#include <string>
#include <vector>

namespace korvelin::testing {

inline std::vector<std::string> ManifestStrings(const std::string& line) {
    std::vector<std::string> out;
    for (std::size_t at = line.find('"'); at != std::string::npos;) {
        const std::size_t end = line.find('"', at + 1);
        if (end == std::string::npos) {
            break;
        }
        out.push_back(line.substr(at + 1, end - at - 1));
        at = line.find('"', end + 1);
    }
    return out;
}

} // namespace korvelin::testing
