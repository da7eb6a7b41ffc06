// Computing a results table again, row by row, from what each row names: its recording (by
// path and hash), its settings record (kept beside the table by hash), and its options. It
// reads the results tables of korvelin-batch and the window's saved results log alike, by
// their header's column names, and compares every result cell as text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvelin {

struct RecomputeRequest {
    std::filesystem::path Table; // .csv or .tsv
    // Where relative recording paths are found; the table's folder when not given.
    std::optional<std::filesystem::path> Base = {};
    int Jobs = 0; // rows at a time; 0 for one per core
};

struct RecomputeReport {
    // 0: every row identical; 1: a row differs; 2: the table cannot be read.
    int Status = 0;
    // One line per row that differs, in table order, with the control characters of the
    // cells it quotes written as escapes (WithoutControls): safe to show on a terminal.
    std::vector<std::string> Differences;
    std::string Summary; // "1000 rows: 1000 identical"
    std::string Error;   // why the table cannot be read, for status 2
};

// A table, or an NWB file that holds its own evaluation (--nwb): its results row is run again
// on the series it holds, from the settings record stored beside it.
RecomputeReport RecomputeTable(const RecomputeRequest& request);

namespace recompute {
// The NWB file's own row computed again; RecomputeTable for a name that ends in ".nwb".
RecomputeReport RecomputeNwbFile(const RecomputeRequest& request);
} // namespace recompute

// A results table read whole, opened without waiting: a FIFO or a device under the name (a
// link to /dev/zero) is refused at once, and so is a file larger than any table, before it is
// read. False with the reason in `error`.
bool ReadTableFile(const std::filesystem::path& path, std::string& bytes, std::string& error);

} // namespace korvelin
