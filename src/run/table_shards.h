// Parts of a run over many: `--shard K/N` evaluates the K-th of N parts of the recordings
// the same command finds, so that the parts can run on different machines and be merged into
// the table one run would have made. The split is fixed by the list of recordings alone:
// contiguous runs of it, an ABF file's sweeps in one part, the same on every machine.
// Each part's table says which split it belongs to in a note in its settings folder.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/recording_list.h"

namespace korvelin {

struct ShardChoice {
    int Part = 1;  // K, from 1
    int Parts = 1; // N
};

// Reads "K/N" with 1 <= K <= N; returns the refusal naming `option`, or an empty text.
std::string ReadShardChoice(std::string_view option, std::string_view text, ShardChoice& shard);

// The most parts a split may have: more than any cluster runs at once, few enough that a
// typing slip is caught.
inline constexpr int MaxShardParts = 100000;

// The first and one past the last recording of part `shard` of `recordings`: the recordings
// are grouped by file (an ABF file's sweeps are one group) and the groups split into N
// contiguous runs whose sizes differ by one at most.
std::pair<std::size_t, std::size_t> ShardRange(const std::vector<Recording>& recordings,
                                               ShardChoice shard);

// What names the split: the SHA-256 of the list of all recordings, in order.
std::string SplitSha256(const std::vector<Recording>& recordings);

// The note in a part's settings folder.
struct PartNote {
    ShardChoice Shard;
    std::string Split;          // SplitSha256 of all the recordings
    std::size_t Recordings = 0; // of all parts
    std::string Settings;       // the SHA-256 of the settings record every row starts from
    std::string Version;        // of the program that made the part
    std::string Table;          // the SHA-256 of the part's table as written
};

// Its file in the settings folder, a name the program chooses.
inline constexpr std::string_view PartNoteName = "part.txt";
// Longer is no note of ours.
inline constexpr std::size_t LargestPartNote = 4096;

std::string PartNoteText(const PartNote& note);
// False when `text` is no note PartNoteText writes.
bool ReadPartNote(std::string_view text, PartNote& note);

} // namespace korvelin
