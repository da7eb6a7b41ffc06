// Fuzz target: reading a results table back for korvelin-batch --recompute, and the options
// line of its rows. The first byte chooses CSV (even) or TSV (odd); the rest is the table. A
// CSV table that reads is written again by TableRow and reads back as the same cells; every
// cell that reads as options gives an options line that reads back as the same options; and
// every cell, taken as a recording's name, is written as a file cell that shows no control
// character and reads back as the same name.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "document/shown_text.h"
#include "fuzz_check.h"
#include "results/result_table.h"
#include "results/table_text.h"
#include "run/options_text.h"

namespace {

using namespace korvelin;

void CheckOptionsLine(const std::string& cell) {
    RunOptions options;
    std::string error;
    if (!ReadOptionsText(cell, options, error)) {
        KORVELIN_FUZZ_CHECK(!error.empty());
        return;
    }
    const std::string line = OptionsText(options);
    RunOptions again;
    KORVELIN_FUZZ_CHECK(ReadOptionsText(line, again, error));
    KORVELIN_FUZZ_CHECK(OptionsText(again) == line);
}

void CheckPathCell(const std::string& name) {
    const std::string cell = PathCell(name);
    KORVELIN_FUZZ_CHECK(WithoutControls(cell) == cell);
    const std::optional<std::string> again = PathOfCell(cell);
    KORVELIN_FUZZ_CHECK(again ? *again == name : name.find('\0') != std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const TableFormat format = (data[0] & 1) != 0 ? TableFormat::Tsv : TableFormat::Csv;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    TableCells rows;
    std::string error;
    if (!ReadTableText(bytes, format, rows, error)) {
        KORVELIN_FUZZ_CHECK(!error.empty());
        KORVELIN_FUZZ_CHECK(rows.empty());
        return 0;
    }
    for (const std::vector<std::string>& row : rows) {
        for (const std::string& cell : row) {
            CheckOptionsLine(cell);
            CheckPathCell(cell);
        }
    }
    if (format == TableFormat::Csv) {
        // Written after a byte order mark, which the reader takes as the table's own, so
        // that a first cell that begins with one keeps it.
        std::string written = "\xEF\xBB\xBF";
        for (const std::vector<std::string>& row : rows) {
            written += TableRow(TableFormat::Csv, row);
        }
        TableCells again;
        KORVELIN_FUZZ_CHECK(ReadTableText(written, TableFormat::Csv, again, error));
        KORVELIN_FUZZ_CHECK(again == rows);
    }
    return 0;
}
