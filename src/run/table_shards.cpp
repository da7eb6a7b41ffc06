// The fixed split of a run's recordings into parts, and the note that tells a part's table
// which split it belongs to.
#include "run/table_shards.h"

#include <charconv>

#include "run/provenance.h"

namespace korvelin {
namespace {

// from_chars stops at the first character that is no digit, so the comparison of `end` is what
// refuses "12x". `value` may have been set by then; callers pass a variable they discard on
// failure.
bool ReadCount(std::string_view text, std::size_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && text.front() != '+' && error == std::errc{} &&
           end == text.data() + text.size();
}

bool ReadPart(std::string_view text, int& value) {
    std::size_t read = 0;
    // Six characters are the length of the largest number allowed, 100000. The range check also
    // makes the cast to int below exact.
    if (text.size() > 6 || !ReadCount(text, read) || read < 1 || read > MaxShardParts) {
        return false;
    }
    value = static_cast<int>(read);
    return true;
}

// Capital letters are refused: hashes are compared as text, where another case would be another
// hash.
bool IsSha256(std::string_view text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The starts of the groups of recordings that stay together: an ABF file's sweeps.
std::vector<std::size_t> GroupStarts(const std::vector<Recording>& recordings) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < recordings.size(); ++i) {
        // Looks at the neighbour before it alone, so sweeps of a file stay together only where
        // they are adjacent in the list. Sweeps 0 and 1 of one file followed by another file give
        // the starts 0 and 2.
        const bool sweepOfTheSameFile = i > 0 && recordings[i].Sweep && recordings[i - 1].Sweep &&
                                        recordings[i].Path == recordings[i - 1].Path;
        if (!sweepOfTheSameFile) {
            starts.push_back(i);
        }
    }
    return starts;
}

// Splits "key value" off the front of `text`; false when the next line is not that key's.
bool TakeLine(std::string_view& text, std::string_view key, std::string_view& value) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
        return false;
    }
    const std::string_view line = text.substr(0, end);
    // The space after the key is required, so "parts 3" does not pass for the key "part". The
    // length is tested before line[key.size()] is read.
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ') {
        return false;
    }
    value = line.substr(key.size() + 1);
    // `text` moves on only after a match; "part 2 of 5" leaves "2 of 5" in `value` and the next
    // line at the front.
    text.remove_prefix(end + 1);
    return true;
}

} // namespace

std::string ReadShardChoice(std::string_view option, std::string_view text, ShardChoice& shard) {
    const std::size_t slash = text.find('/');
    ShardChoice read;
    // The missing slash must be tested first, as npos + 1 wraps to 0 and would read the whole text
    // as N. A second slash stays in the text for N and is refused there.
    if (slash == std::string_view::npos || !ReadPart(text.substr(0, slash), read.Part) ||
        !ReadPart(text.substr(slash + 1), read.Parts) || read.Part > read.Parts) {
        return "Invalid part \"" + std::string(text) + "\" for " + std::string(option) +
               ": give K/N, the K-th of N parts, with 1 <= K <= N <= " +
               std::to_string(MaxShardParts);
    }
    shard = read;
    return {};
}

std::pair<std::size_t, std::size_t> ShardRange(const std::vector<Recording>& recordings,
                                               ShardChoice shard) {
    const std::vector<std::size_t> starts = GroupStarts(recordings);
    const std::size_t groups = starts.size();
    const auto start = [&](std::size_t part) {
        // Rounding down sets the borders: 7 groups in 3 parts give 0, 2, 4 and 7, so sizes 2, 2
        // and 3. A part ends where the next starts, leaving no gap or overlap. With fewer groups
        // than parts some ranges are empty.
        const std::size_t group = part * groups / static_cast<std::size_t>(shard.Parts);
        // The end of the last part is group number `groups`, which has no start of its own; the
        // same branch serves an empty list.
        return group < groups ? starts[group] : recordings.size();
    };
    return {start(static_cast<std::size_t>(shard.Part) - 1),
            start(static_cast<std::size_t>(shard.Part))};
}

// Order and the spelling of the paths count, so the same files listed under another folder name
// make another split. Sweeps are written from 1, and a recording without one leaves an empty
// field.
std::string SplitSha256(const std::vector<Recording>& recordings) {
    std::string list;
    for (const Recording& recording : recordings) {
        // A NUL ends each entry: no path holds one.
        list += recording.Path + '\0' +
                (recording.Sweep ? std::to_string(*recording.Sweep + 1) : std::string()) + '\0';
    }
    return Sha256Hex(list);
}

std::string PartNoteText(const PartNote& note) {
    // ReadPartNote takes these lines in exactly this order; a line added or moved here has to
    // change there too.
    return "part " + std::to_string(note.Shard.Part) + " of " + std::to_string(note.Shard.Parts) +
           "\nsplit " + note.Split + "\nrecordings " + std::to_string(note.Recordings) +
           "\nsettings " + note.Settings + "\nversion " + note.Version + "\ntable " + note.Table +
           "\n";
}

bool ReadPartNote(std::string_view text, PartNote& note) {
    std::string_view part, split, recordings, settings, version, table;
    // Each call takes one line off `text`, so the order matters, and anything left after the table
    // line is refused.
    if (!TakeLine(text, "part", part) || !TakeLine(text, "split", split) ||
        !TakeLine(text, "recordings", recordings) || !TakeLine(text, "settings", settings) ||
        !TakeLine(text, "version", version) || !TakeLine(text, "table", table) || !text.empty()) {
        return false;
    }
    PartNote read;
    const std::size_t of = part.find(" of ");
    // For "2 of 5", `of` is 1 and N starts at 1 + 4. The version is the one value taken without a
    // check of its form.
    if (of == std::string_view::npos || !ReadPart(part.substr(0, of), read.Shard.Part) ||
        !ReadPart(part.substr(of + 4), read.Shard.Parts) || read.Shard.Part > read.Shard.Parts ||
        !IsSha256(split) || !ReadCount(recordings, read.Recordings) || !IsSha256(settings) ||
        !IsSha256(table)) {
        return false;
    }
    read.Split = split;
    read.Settings = settings;
    read.Version = version;
    read.Table = table;
    // Assigned at the very end, so a refused text leaves the caller's note as it was.
    note = std::move(read);
    return true;
}

} // namespace korvelin
