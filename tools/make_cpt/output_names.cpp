// korvelin-make-cpt: the names a conversion writes and removes.
#include "output_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace korvelin::makecpt {
namespace {

namespace fs = std::filesystem;

// Finds the numbered files that an earlier, longer split left beside the output, and checks that a
// conversion neither overwrites nor removes its own input. EarlierParts only lists names, compared
// within the output's folder; SparesInput needs a Conversion whose Files and Removed are already
// filled, and tests each path with SameFile. Neither changes a file on disk.
bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec) && !ec) {
        return true;
    }
    // Hard links of one file have different paths, so equal paths are not the only sign; here the
    // files themselves are compared. A path that does not exist yet ends as "different".
    return fs::equivalent(a, b, ec) && !ec;
}

} // namespace

std::vector<std::string> EarlierParts(const std::string& output, std::size_t count) {
    const fs::path path(output);
    const std::string extension = path.extension().string();
    const std::string prefix = path.stem().string() + "-";
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::vector<std::string> written;
    for (std::size_t k = 1; k <= count; ++k) {
        written.push_back(fs::path(PartPath(output, k, count)).filename().string());
    }
    std::vector<std::string> earlier;
    std::error_code ec;
    // A folder that cannot be listed ends the loop without a message; the names found so far are
    // returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The length test asks for two characters between prefix and extension and keeps the
        // substr below from a negative length. For "run.cpt", "run-03.cpt" has the 10 characters
        // needed, "run-3.cpt" only 9.
        if (!name.starts_with(prefix) || !name.ends_with(extension) ||
            name.size() < prefix.size() + extension.size() + 2) {
            continue;
        }
        const std::string_view number = std::string_view(name).substr(
            prefix.size(), name.size() - prefix.size() - extension.size());
        std::error_code kindError;
        const fs::file_status status = it->symlink_status(kindError);
        // Parts count from 1, so "00" is no part. The status is that of a link itself, so a link
        // whose target is gone is listed too.
        if (!AllDigits(number) || number.find_first_not_of('0') == std::string_view::npos ||
            std::find(written.begin(), written.end(), name) != written.end() || kindError ||
            !(fs::is_regular_file(status) || fs::is_symlink(status))) {
            continue;
        }
        earlier.push_back((path.has_parent_path() ? (folder / name) : fs::path(name)).string());
    }
    std::sort(earlier.begin(), earlier.end());
    return earlier;
}

bool SparesInput(const Conversion& conversion, const std::string& input, std::string& error) {
    if (input == "-") {
        return true;
    }
    const auto refuse = [&](const std::string& path, const char* what) {
        error = path + " names the input " + input + ": it would be " + what;
        return false;
    };
    for (const OutputFile& file : conversion.Files) {
        if (SameFile(file.Path, input)) {
            return refuse(file.Path, "overwritten");
        }
    }
    for (const std::string& path : conversion.Removed) {
        if (SameFile(path, input)) {
            return refuse(path, "removed");
        }
    }
    return true;
}

} // namespace korvelin::makecpt
