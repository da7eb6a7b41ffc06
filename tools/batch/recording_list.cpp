// Finding the recordings of a run over many and checking their output names before any runs.
#include "recording_list.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>

#include "run/output_kinds.h"

namespace korvelin::batch {

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool HasRecordingExtension(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".cpt";
}

// One folder and its subfolders. A folder that cannot be read is kept among the recordings
// in its sorted place, with its error, so that it gets a failed row and the rest go on; a
// link to a folder is not followed.
struct FolderSearch {
    bool FollowLinks = false;
    std::set<std::string> Searched; // canonical folders, when links are followed: no loops
};

void SearchFolder(const fs::path& folder, std::vector<fs::path>& found,
                  std::map<std::string, std::string>& unreadable, FolderSearch& search) {
    std::error_code ec;
    if (search.FollowLinks && !search.Searched.insert(fs::canonical(folder, ec).string()).second) {
        return; // reached again through a link
    }
    std::vector<fs::path> subfolders;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
        std::error_code typeError;
        const fs::file_status own = entry->symlink_status(typeError);
        if (fs::is_directory(own) ||
            (search.FollowLinks && fs::is_symlink(own) && entry->is_directory(typeError))) {
            subfolders.push_back(entry->path());
        } else if (HasRecordingExtension(entry->path()) && entry->is_regular_file(typeError)) {
            found.push_back(entry->path());
        }
    }
    if (ec) {
        found.push_back(folder);
        unreadable[folder.string()] =
            "Cannot search the folder " + folder.string() + ": " + ec.message();
        return;
    }
    for (const fs::path& subfolder : subfolders) {
        SearchFolder(subfolder, found, unreadable, search);
    }
}

std::string Canonical(const std::string& path) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(path, ec);
    return ec ? fs::absolute(path, ec).lexically_normal().string() : canonical.string();
}

// Who writes or reads each file of the run, by its canonical name.
class FileOwners {
public:
    // A file the run reads; several recordings may read one.
    void Read(const std::string& path, std::string owner) {
        owners_.try_emplace(Canonical(path), std::move(owner));
    }
    // Empty when nothing else reads or writes `path`; otherwise the refusal naming both.
    std::string Write(const std::string& path, std::string owner) {
        const auto [place, added] = owners_.try_emplace(Canonical(path), owner);
        if (added) {
            return {};
        }
        return place->second + " and " + owner + " name the same file " + path;
    }

private:
    std::unordered_map<std::string, std::string> owners_;
};

// Claims the files one recording's run writes; empty, or the refusal.
std::string ClaimOutputs(FileOwners& owners, const BatchOptions& options,
                         const std::string& recording, bool overMany) {
    const BatchOptions o = overMany ? OptionsFor(options, recording) : options;
    for (const OutputKind& kind : OutputKinds) {
        const std::optional<std::string>& name = o.*kind.Name;
        if (!name) {
            continue;
        }
        // What the recordings of a run over many print goes nowhere: the table holds it.
        if (*name == StandardOutputName && overMany) {
            return std::string(kind.Option) +
                   " - (standard output) is for one recording given by itself";
        }
        if (*name == StandardOutputName) {
            continue;
        }
        if (overMany) {
            // Found now rather than once for every recording, when the export would only
            // report that the free space of a missing folder cannot be read.
            const std::string folder = fs::path(*name).parent_path().string();
            if (!folder.empty() && !IsFolder(folder)) {
                return std::string(kind.Option) + " " + *name + ": the folder " + folder +
                       " does not exist";
            }
        }
        const std::string owner = std::string(kind.Option) + " of " + recording;
        // A run over one recording checks its own outputs, with the messages it always gave;
        // writing the settings back over the record they came from is a wish.
        if (!overMany || (kind.Name == &RunOptions::WriteSettings && options.SettingsFile &&
                          Canonical(*name) == Canonical(*options.SettingsFile))) {
            owners.Read(*name, owner);
        } else if (std::string clash = owners.Write(*name, owner); !clash.empty()) {
            return clash;
        }
    }
    return {};
}

// A recording named "...cpt" has the name "..": in a pattern such as results/{name}/x.txt
// it would lead out of the pattern's folder.
std::string NameLeadingOut(const BatchOptions& options, const std::string& recording) {
    if (fs::path(recording).stem() != "..") {
        return {};
    }
    for (const OutputKind& kind : OutputKinds) {
        const std::optional<std::string>& pattern = options.*kind.Name;
        if (pattern && pattern->find(NamePlaceholder) != std::string::npos) {
            return std::string(kind.Option) + " " + *pattern + ": the name of the recording " +
                   recording + " is \"..\", which would write outside the pattern's folder";
        }
    }
    return {};
}

} // namespace

bool IsRunOverMany(const std::vector<std::string>& paths) {
    return paths.size() > 1 || std::any_of(paths.begin(), paths.end(), IsFolder);
}

bool FindRecordings(const std::vector<std::string>& paths, bool followLinks,
                    std::vector<std::string>& recordings,
                    std::map<std::string, std::string>& unreadable, std::string& error) {
    recordings.clear();
    unreadable.clear();
    FolderSearch search{followLinks, {}};
    for (const std::string& path : paths) {
        if (!IsFolder(path)) {
            recordings.push_back(path);
            continue;
        }
        std::vector<fs::path> found;
        SearchFolder(path, found, unreadable, search);
        std::sort(found.begin(), found.end());
        for (const fs::path& recording : found) {
            recordings.push_back(recording.string());
        }
    }
    if (recordings.empty()) {
        error = "No experiment data file (*.cpt) found in " + paths.front();
        return false;
    }
    return true;
}

std::string OutputName(std::string_view pattern, std::string_view recording) {
    const std::string name = fs::path(recording).stem().string();
    std::string result;
    for (std::size_t at = 0;;) {
        const std::size_t found = pattern.find(NamePlaceholder, at);
        result.append(pattern.substr(at, found - at));
        if (found == std::string_view::npos) {
            return result;
        }
        result += name;
        at = found + NamePlaceholder.size();
    }
}

BatchOptions OptionsFor(const BatchOptions& options, const std::string& recording) {
    BatchOptions o = options;
    o.DataFile = recording;
    for (const OutputKind& kind : OutputKinds) {
        if (std::optional<std::string>& name = o.*kind.Name) {
            *name = OutputName(*name, recording);
        }
    }
    return o;
}

std::string CheckOutputNames(const BatchOptions& options,
                             const std::vector<std::string>& recordings, bool overMany) {
    if (recordings.size() > 1) {
        for (const OutputKind& kind : OutputKinds) {
            const std::optional<std::string>& name = options.*kind.Name;
            if (name && name->find(NamePlaceholder) == std::string::npos) {
                return std::string(kind.Option) + " " + *name + " names one file for " +
                       std::to_string(recordings.size()) +
                       " recordings: put {name} in it, which stands for each recording's name";
            }
        }
    }
    if (options.Table && *options.Table == StandardOutputName) {
        for (const OutputKind& kind : OutputKinds) {
            const std::optional<std::string>& name = options.*kind.Name;
            if (name && *name == StandardOutputName && !overMany) {
                return std::string(kind.Option) +
                       " - and --table - both name the standard output, which the table "
                       "has to itself";
            }
        }
    }
    FileOwners owners;
    for (const std::string& recording : recordings) {
        owners.Read(recording, "the recording " + recording);
    }
    if (options.SettingsFile) {
        owners.Read(*options.SettingsFile, "the settings file");
    }
    for (const std::string& recording : recordings) {
        if (std::string out = overMany ? NameLeadingOut(options, recording) : std::string();
            !out.empty()) {
            return out;
        }
        if (std::string clash = ClaimOutputs(owners, options, recording, overMany);
            !clash.empty()) {
            return clash;
        }
    }
    if (options.Table && *options.Table != StandardOutputName) {
        // Found now rather than when every recording has run.
        const std::string folder = fs::path(*options.Table).parent_path().string();
        if (!folder.empty() && !IsFolder(folder)) {
            return "--table " + *options.Table + ": the folder " + folder + " does not exist";
        }
        return owners.Write(*options.Table, "--table");
    }
    return {};
}

} // namespace korvelin::batch
