// Reading back the tables TableRow writes: CSV as RFC 4180 has it (quoted cells may hold
// commas, quotes and line breaks; lines end in CR LF or LF) and TSV (tab-separated, one line
// per row).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "results/result_table.h"

namespace korvelin {

using TableCells = std::vector<std::vector<std::string>>; // rows of cells, the header first

// The longest cell a table of ours holds, with room to spare: the longest is a message that
// names a few paths, each at most PATH_MAX (4096) bytes, four times that when every byte is
// written as \xHH. Longer is no table of ours, and is refused before it costs memory.
inline constexpr std::size_t LongestTableCell = std::size_t{1} << 20;

// The largest table file read back. A run writes a row per recording (per sweep for ABF),
// typically under 1 KB, a few tens of KB with names of PATH_MAX bytes all escaped; no row
// count bounds a run over folders, so this is a fixed figure: a gigabyte holds a million
// rows of recordings with long names, more than any archive of recordings holds, while
// what lies beyond (a device read without end, a file of another kind) is refused.
inline constexpr std::size_t LargestTableFile = std::size_t{1} << 30;

// Splits `bytes` into rows and cells; a UTF-8 byte order mark at the start and the end of
// the last line are left out. On failure (a quote not closed, text after a closing quote, a
// cell longer than LongestTableCell) returns false with the place in `error` and leaves
// `rows` as it was.
bool ReadTableText(std::string_view bytes, TableFormat format, TableCells& rows,
                   std::string& error);

} // namespace korvelin
