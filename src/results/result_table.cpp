// Result tables: cells, rows in CSV and TSV, and the spectrum.
#include "results/result_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "document/shown_text.h"
#include "numeric/shortest_text.h"

namespace korvelin {
namespace {

// A leading apostrophe also asks for quotes, so a cell that TextCell guarded reaches the CSV
// quoted.
bool NeedsQuotes(std::string_view cell) {
    if (cell.empty()) {
        // This has to come first: front() and back() are undefined on an empty view.
        return false;
    }
    return cell.find_first_of(",\"\r\n") != std::string_view::npos || cell.front() == ' ' ||
           cell.back() == ' ' || cell.front() == '\'';
}

// A spreadsheet takes a cell that begins with one of these for a formula.
bool BeginsLikeFormula(std::string_view text) {
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// Whether a path's cell gets "./" before it: when it would begin like a formula, and when it
// begins with "./" before such a name, which the guard would otherwise seem to have added.
bool NeedsPathGuard(std::string_view cell) {
    // Strips every leading "./" before testing: "././=a" comes down to "=a" and needs the guard,
    // "./a" comes down to "a" and does not.
    while (cell.starts_with("./")) {
        cell.remove_prefix(2);
    }
    return BeginsLikeFormula(cell);
}

void AppendCsvCell(std::string& line, std::string_view cell) {
    if (!NeedsQuotes(cell)) {
        line += cell;
        return;
    }
    line += '"';
    // Doubles each quote as it copies: a"b is written as "a""b".
    for (const char c : cell) {
        line += c;
        if (c == '"') {
            line += '"';
        }
    }
    line += '"';
}

void AppendTsvCell(std::string& line, std::string_view cell) {
    for (const char c : cell) {
        // One space for each character, so a CR LF inside a cell becomes two spaces.
        line += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    }
}

std::vector<std::string> Header(const auto& columns) {
    return std::vector<std::string>(columns.begin(), columns.end());
}

} // namespace

TableFormat TableFormatFor(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".tsv" ? TableFormat::Tsv : TableFormat::Csv;
}

// The separator goes before every cell but the first, so empty cells keep their columns and a row
// of no cells is just the line ending.
std::string TableRow(TableFormat format, const std::vector<std::string>& cells) {
    std::string line;
    const char separator = format == TableFormat::Csv ? ',' : '\t';
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            line += separator;
        }
        if (format == TableFormat::Csv) {
            AppendCsvCell(line, cells[i]);
        } else {
            AppendTsvCell(line, cells[i]);
        }
    }
    line += format == TableFormat::Csv ? "\r\n" : "\n";
    return line;
}

std::string PathCell(std::string_view path) {
    std::string cell = TableCellText(path);
    // The guard is judged on the escaped text. "=a" becomes "./=a", and a path that is already
    // "./=a" becomes "././=a", so PathOfCell can always take exactly one "./" off.
    return NeedsPathGuard(cell) ? "./" + cell : cell;
}

std::optional<std::string> PathOfCell(std::string_view cell) {
    // Undoes PathCell in reverse order, guard first and escapes second. Only a "./" that PathCell
    // would have added goes: "./=a" gives "=a", while "./a" stays whole.
    if (cell.starts_with("./") && NeedsPathGuard(cell.substr(2))) {
        cell.remove_prefix(2);
    }
    std::string path = TableCellBytes(cell);
    // Tested after decoding, since in the cell a NUL is still spelled as an escape.
    if (path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return path;
}

std::string RealCell(const std::optional<Real>& value) {
    // Only a missing value gives an empty cell; a zero is written as a number.
    return value ? ShortestText(*value) : std::string();
}

std::string IntegerCell(const std::optional<long long>& value) {
    return value ? std::to_string(*value) : std::string();
}

std::string TextCell(std::string_view text, TextOrigin origin) {
    std::string cell = TableCellText(text);
    // Outside text "-65 mV" becomes "'-65 mV"; the same text from the program stays as it is.
    return origin == TextOrigin::Outside && BeginsLikeFormula(cell) ? "'" + cell : cell;
}

bool IsGuardedOwnCell(std::string_view cell, std::string_view own) {
    // The last test keeps "'abc" from matching "abc", which never got an apostrophe because it
    // does not begin like a formula.
    return cell.starts_with('\'') && cell.substr(1) == own && BeginsLikeFormula(own);
}

std::vector<std::string> ResultRowCells(const ResultRow& row) {
    return TableCellsOf(ResultTableSchema, row);
}

std::string ResultTableHeader(TableFormat format) {
    return TableRow(format, Header(ResultTableColumns));
}

std::string SpectrumTable(const std::vector<SpectrumPoint>& points, TableFormat format) {
    std::string table = TableRow(format, Header(SpectrumColumns));
    const auto cell = [](double value) { return RealCell(Real::FromExtended(value)); };
    for (const SpectrumPoint& point : points) {
        // The cells must stay in the order of SpectrumColumns; nothing else ties a value to its
        // heading.
        table += TableRow(format, {std::to_string(point.K), RealCell(point.Frequency),
                                   cell(point.Re), cell(point.Im), cell(point.Magnitude)});
    }
    return table;
}

} // namespace korvelin
