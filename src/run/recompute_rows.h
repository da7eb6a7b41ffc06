// One row of a table computed again and compared: the steps of recompute.cpp's rows.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/table_text.h"
#include "run/recording_run.h"

namespace korvelin::recompute {

// Where each column of the table stands, and what kind of table it is.
struct TableLayout {
    std::filesystem::path Table;
    std::filesystem::path RecordingBase;
    bool BaseGiven = false;  // RecordingBase is --base, not the table's folder
    bool ResultsLog = false; // the window's log: one row per shown result, by its kind
    std::map<std::string, std::size_t, std::less<>> Columns;
    std::size_t Width = 0;
    // The settings records the rows name that are in the table's settings folder, each read
    // once, by their hash.
    std::map<std::string, StartSettings, std::less<>> Starts;
    // Why each record the rows name and the folder does not hold in a usable form is missing.
    std::map<std::string, std::string, std::less<>> Unread;

    // The cell of `column` in `cells`; empty when the table has no such column.
    std::string_view Cell(const std::vector<std::string>& cells, std::string_view column) const;
};

// The columns a table needs for its rows to be computed again.
std::optional<std::string> MissingColumn(const TableLayout& layout);

// Reads into layout.Starts each settings record that the rows name and that the table's
// settings folder holds under its hash.
void ReadStartRecords(TableLayout& layout, const TableCells& rows);

// Empty when the row comes out as the table has it; otherwise what differs, without the
// row's name.
std::string CheckRow(const TableLayout& layout, const std::vector<std::string>& cells);

// The result cells of a results table's row that differ from `computed`, one cell per column
// of the results table; empty when none does.
std::string CompareResultCells(const TableLayout& layout, const std::vector<std::string>& cells,
                               const std::vector<std::string>& computed);

// `text` with the path `given` replaced by the row's own name for the recording, `file`.
std::string AsTheTableNamesIt(std::string text, const std::string& given, std::string_view file);

} // namespace korvelin::recompute
