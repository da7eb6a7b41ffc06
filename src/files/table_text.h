// Reading back the tables TableRow writes: CSV as RFC 4180 has it (quoted cells may hold
// commas, quotes and line breaks; lines end in CR LF or LF) and TSV (tab-separated, one line
// per row).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/result_table.h"

namespace korvelin {

using TableCells = std::vector<std::vector<std::string>>; // rows of cells, the header first

// Splits `bytes` into rows and cells; a UTF-8 byte order mark at the start and the end of
// the last line are left out. On failure (a quote not closed, text after a closing quote)
// returns false with the place in `error` and leaves `rows` as it was.
bool ReadTableText(std::string_view bytes, TableFormat format, TableCells& rows,
                   std::string& error);

} // namespace korvelin
