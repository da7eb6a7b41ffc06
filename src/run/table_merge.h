// Putting the tables of the parts of a split (--shard) back together into the table one run
// over all the recordings makes, byte for byte, with its settings folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvelin {

// Merges `parts` (in any order) into `out`, with the settings records of their rows in
// OUT.settings/, all in one transaction. Refuses, naming the part and the reason, parts that
// are no part of a split or have changed since, whose format is not out's, whose headers,
// program versions or settings differ, that belong to different splits, a part given twice
// or missing, and a recording in two parts; then nothing is written. Returns the exit status
// (ExitOk; ExitRefused for a refusal; ExitFile when a file cannot be read or written) with
// the reason in `error`.
int MergeTables(const std::filesystem::path& out, const std::vector<std::filesystem::path>& parts,
                std::string& error);

} // namespace korvelin
