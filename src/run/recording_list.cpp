// Finding the recordings of a run over many and checking their output names before any runs.
#include "run/recording_list.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>

#include "files/abf/abf_file.h"
#include "files/nwb/nwb_reader.h"
#include "run/output_kinds.h"
#include "run/table_settings.h"

namespace korvelin {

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
    return extension == ".cpt" || extension == ".abf" || extension == ".nwb";
}

// The number of sweeps of an ABF or NWB file; none when it cannot be read.
std::optional<std::size_t> SweepCount(const std::string& path) {
    std::string error;
    if (HasAbfExtension(path)) {
        AbfFile file;
        return file.Open(path, error) ? std::optional(file.SweepCount()) : std::nullopt;
    }
    NwbContents contents;
    return ReadNwbFile(path, contents, error) ? std::optional(contents.Series.size())
                                              : std::nullopt;
}

// The recordings of one file: itself, or the chosen sweeps of an ABF or NWB file. A file
// whose sweeps cannot be counted is one recording, whose run says why.
void AddRecordings(const AbfSweepChoice& sweeps, const std::string& path, bool listed,
                   std::vector<Recording>& recordings) {
    if (!HasSweeps(path)) {
        recordings.push_back({path, std::nullopt, {}, listed});
        return;
    }
    const std::optional<std::size_t> count = sweeps.All ? SweepCount(path) : std::nullopt;
    if (!count) {
        recordings.push_back({path, sweeps.Number - 1, {}, listed});
        return;
    }
    for (std::size_t sweep = 0; sweep < *count; ++sweep) {
        recordings.push_back({path, sweep, {}, listed});
    }
}

struct FolderSearch {
    bool FollowLinks = false;
    std::set<std::string> Searched; // canonical folders, when links are followed: no loops
    std::map<std::string, std::string> Unreadable; // folders that cannot be searched
    std::set<std::string> Links;                   // recordings found through a link
};

// Sorts the paths of one search in the order of their components, as comparing fs::path does,
// but on one string each: with the separators as NUL bytes (which no name holds), a component
// that ends first sorts first, and the common beginning of the paths compares equal.
void SortAsPaths(std::vector<fs::path>& paths) {
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string key = paths[i].string();
        std::replace(key.begin(), key.end(), '/', '\0');
        keys.emplace_back(std::move(key), i);
    }
    std::sort(keys.begin(), keys.end());
    std::vector<fs::path> sorted;
    sorted.reserve(paths.size());
    for (const auto& [key, i] : keys) {
        sorted.push_back(std::move(paths[i]));
    }
    paths = std::move(sorted);
}

// One folder and its subfolders; a link to a folder only when links are followed.
void SearchFolder(const fs::path& folder, std::vector<fs::path>& found, FolderSearch& search) {
    std::error_code ec;
    if (search.FollowLinks && !search.Searched.insert(fs::canonical(folder, ec).string()).second) {
        return; // reached again through a link
    }
    std::vector<fs::path> subfolders;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
        // The entry's type as the folder listing gives it, where it does: no call per entry.
        std::error_code typeError;
        const bool link = entry->is_symlink(typeError);
        if ((!link || search.FollowLinks) && entry->is_directory(typeError)) {
            subfolders.push_back(entry->path());
        } else if (HasRecordingExtension(entry->path()) && entry->is_regular_file(typeError)) {
            found.push_back(entry->path());
            if (link) {
                search.Links.insert(entry->path().string());
            }
        }
    }
    if (ec) {
        found.push_back(folder);
        search.Unreadable[folder.string()] =
            "Cannot search the folder " + folder.string() + ": " + ec.message();
        return;
    }
    for (const fs::path& subfolder : subfolders) {
        SearchFolder(subfolder, found, search);
    }
}

void AddFolder(const AbfSweepChoice& sweeps, const std::string& folder, FolderSearch& search,
               std::vector<Recording>& recordings) {
    std::vector<fs::path> found;
    SearchFolder(folder, found, search);
    SortAsPaths(found);
    for (const fs::path& path : found) {
        if (const auto unreadable = search.Unreadable.find(path.string());
            unreadable != search.Unreadable.end()) {
            recordings.push_back({path.string(), std::nullopt, unreadable->second});
        } else {
            AddRecordings(sweeps, path.string(), !search.Links.contains(path.string()), recordings);
        }
    }
}

// A recording named "...cpt" has the name "..": in a pattern such as results/{name}/x.txt
// it would lead out of the pattern's folder.
std::string NameLeadingOut(const RunOptions& options, const Recording& recording) {
    if (fs::path(recording.Path).stem() != "..") {
        return {};
    }
    for (const OutputKind& kind : OutputKinds) {
        const std::optional<std::string>& pattern = options.*kind.Name;
        if (pattern && pattern->find(NamePlaceholder) != std::string::npos) {
            return std::string(kind.Option) + " " + *pattern + ": the name of the recording " +
                   recording.Path + " is \"..\", which would write outside the pattern's folder";
        }
    }
    return {};
}

std::string Canonical(const std::string& path) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(path, ec);
    return ec ? fs::absolute(path, ec).lexically_normal().string() : canonical.string();
}

// Canonical names of many files in few folders: a file that is no link, or does not exist, is
// its folder's canonical name and its own, so each folder is resolved once (a thousand
// recordings of one folder cost a thousand lstat calls instead of five calls each).
class CanonicalNames {
public:
    // `listed`: the path is known to name a file that is no link (a folder's listing said so).
    std::string Of(const std::string& path, bool listed = false) {
        const fs::path p(path);
        const fs::path name = p.filename();
        std::error_code ec;
        const fs::file_status own =
            listed ? fs::file_status(fs::file_type::regular) : fs::symlink_status(p, ec);
        if (name.empty() || name == "." || name == ".." || fs::is_symlink(own) ||
            (ec && own.type() != fs::file_type::not_found)) {
            return Canonical(path);
        }
        const std::string folder = p.parent_path().string();
        auto [place, added] = folders_.try_emplace(folder);
        if (added) {
            place->second = fs::is_directory(folder.empty() ? "." : folder, ec)
                                ? Canonical(folder.empty() ? "." : folder)
                                : std::string();
        }
        return place->second.empty() ? Canonical(path) : (fs::path(place->second) / name).string();
    }

private:
    std::unordered_map<std::string, std::string> folders_; // "" where the folder is none
};

// Who writes or reads each file of the run, by its canonical name.
class FileOwners {
public:
    // A file the run reads; several recordings may read one.
    void Read(const std::string& path, std::string owner, bool listed = false) {
        owners_.try_emplace(names_.Of(path, listed), std::move(owner));
    }
    // Empty when nothing else reads or writes `path`; otherwise the refusal naming both.
    std::string Write(const std::string& path, std::string owner) {
        const auto [place, added] = owners_.try_emplace(names_.Of(path), owner);
        if (added) {
            return {};
        }
        return place->second + " and " + owner + " name the same file " + path;
    }

private:
    CanonicalNames names_;
    std::unordered_map<std::string, std::string> owners_;
};

// Claims the files one recording's run writes; empty, or the refusal.
std::string ClaimOutputs(FileOwners& owners, const RunOptions& options, const Recording& recording,
                         bool overMany) {
    const RunOptions o = overMany ? OptionsFor(options, recording) : options;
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
        const std::string owner = std::string(kind.Option) + " of " + recording.Label();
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

} // namespace

bool HasSweeps(const std::string& path) {
    return HasAbfExtension(path) || HasNwbExtension(path);
}

std::string Recording::Label() const {
    return Sweep ? Path + ", sweep " + std::to_string(*Sweep + 1) : Path;
}

bool IsRunOverMany(const std::vector<std::string>& paths, const AbfSweepChoice& sweeps) {
    return paths.size() > 1 || std::any_of(paths.begin(), paths.end(), IsFolder) ||
           (sweeps.All && std::any_of(paths.begin(), paths.end(), HasSweeps));
}

bool FindRecordings(const std::vector<std::string>& paths, const AbfSweepChoice& sweeps,
                    std::vector<Recording>& recordings, std::string& error, bool followLinks) {
    recordings.clear();
    for (const std::string& path : paths) {
        // The system takes a name only up to a NUL byte: such a path names another file, and
        // a folder given so would be found again below itself, without end.
        if (const std::size_t nul = path.find('\0'); nul != std::string::npos) {
            error = "the path beginning \"" + path.substr(0, nul) +
                    "\" holds a NUL byte, which no file name holds";
            return false;
        }
    }
    FolderSearch search{followLinks, {}, {}, {}};
    for (const std::string& path : paths) {
        if (!IsFolder(path)) {
            AddRecordings(sweeps, path, false, recordings);
        } else {
            AddFolder(sweeps, path, search, recordings);
        }
    }
    if (recordings.empty()) {
        error =
            "No experiment data file (*.cpt), ABF recording (*.abf) or NWB file (*.nwb) found in " +
            paths.front();
        return false;
    }
    return true;
}

std::string OutputName(std::string_view pattern, const Recording& recording) {
    std::string name = fs::path(recording.Path).stem().string();
    if (recording.Sweep) {
        const std::string number = std::to_string(*recording.Sweep + 1);
        name += "-s" + std::string(number.size() < 2 ? 1 : 0, '0') + number;
    }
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

RunOptions OptionsFor(const RunOptions& options, const Recording& recording) {
    RunOptions o = options;
    o.DataFile = recording.Path;
    o.Sweep = recording.Sweep.value_or(0);
    for (const OutputKind& kind : OutputKinds) {
        if (std::optional<std::string>& name = o.*kind.Name) {
            *name = OutputName(*name, recording);
        }
    }
    return o;
}

std::string CheckOutputNames(const RunOptions& options, const std::vector<Recording>& recordings,
                             bool overMany, const std::optional<std::string>& table) {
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
    if (table && *table == StandardOutputName && !overMany) {
        for (const OutputKind& kind : OutputKinds) {
            const std::optional<std::string>& name = options.*kind.Name;
            if (name && *name == StandardOutputName) {
                return std::string(kind.Option) +
                       " - and --table - both name the standard output, which the table "
                       "has to itself";
            }
        }
    }
    FileOwners owners;
    for (const Recording& recording : recordings) {
        owners.Read(recording.Path, "the recording " + recording.Path, recording.Listed);
    }
    if (options.SettingsFile) {
        owners.Read(*options.SettingsFile, "the settings file");
    }
    // Without an output of its own no recording claims a file (the table is claimed below).
    const bool namesOutputs =
        std::any_of(OutputKinds.begin(), OutputKinds.end(),
                    [&](const OutputKind& kind) { return (options.*kind.Name).has_value(); });
    for (const Recording& recording : recordings) {
        if (!namesOutputs) {
            break;
        }
        if (!recording.Unreadable.empty()) {
            continue; // a folder that gets its failed row
        }
        if (std::string out = overMany ? NameLeadingOut(options, recording) : std::string();
            !out.empty()) {
            return out;
        }
        if (std::string clash = ClaimOutputs(owners, options, recording, overMany);
            !clash.empty()) {
            return clash;
        }
    }
    if (table && *table != StandardOutputName) {
        // Found now rather than when every recording has run.
        const std::string folder = fs::path(*table).parent_path().string();
        if (!folder.empty() && !IsFolder(folder)) {
            return "--table " + *table + ": the folder " + folder + " does not exist";
        }
        if (std::string refusal = SettingsFolderRefusal(*table); !refusal.empty()) {
            return refusal;
        }
        return owners.Write(*table, "--table");
    }
    return {};
}

} // namespace korvelin
