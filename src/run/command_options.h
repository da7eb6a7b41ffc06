// The options of a command over recordings: those of the run of one recording, and what the
// command does with many (the table, the workers, the paths given). korvelin-batch reads them
// from its command line, Python from its keywords.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/abf/abf_recording.h"
#include "run/run_options.h"
#include "run/table_shards.h"

namespace korvelin {

struct CommandOptions : RunOptions {
    std::optional<std::string> Table; // the results table; "-" for standard output
    bool NoHeader = false;
    int Jobs = 0; // workers; 0 for one per core
    bool Quiet = false;
    bool FollowLinks = false;             // a folder scan follows links to folders
    std::optional<std::string> Recompute; // a table to compute again instead of a run
    std::optional<std::string> Base;      // where its recordings are, if not beside it
    std::vector<std::string> Paths;       // recordings and folders, as given
    AbfSweepChoice Sweeps;                // --sweep: of each ABF file, one sweep or all
    std::optional<ShardChoice> Shard;     // one part of the recordings found
    std::optional<std::string> Merge;     // the table the parts in Paths are merged into
    bool Help = false;
    bool Version = false;
};

} // namespace korvelin
