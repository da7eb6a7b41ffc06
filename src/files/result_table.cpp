// Result tables: cells, rows in CSV and TSV, and the spectrum.
#include "files/result_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "numeric/shortest_text.h"

namespace korvelin {
namespace {

// Builds the result and spectrum tables as text, row by row. Values first become cell strings, a
// missing one an empty cell; TableRow then joins them with the escaping and line ending of the
// format. Headers take the same path as data, and cells meet their columns by position alone, so
// the order of cells must follow the column lists.
bool NeedsQuotes(std::string_view cell) {
    if (cell.empty()) {
        return false;
    }
    // Outer spaces are quoted too, so that a reader that trims bare cells keeps them. The empty
    // test above has to come first, since front and back need a character.
    return cell.find_first_of(",\"\r\n") != std::string_view::npos || cell.front() == ' ' ||
           cell.back() == ' ';
}

void AppendCsvCell(std::string& line, std::string_view cell) {
    if (!NeedsQuotes(cell)) {
        line += cell;
        return;
    }
    line += '"';
    for (const char c : cell) {
        line += c;
        // A quote inside a quoted cell is doubled, so a"b is written as "a""b".
        if (c == '"') {
            line += '"';
        }
    }
    line += '"';
}

void AppendTsvCell(std::string& line, std::string_view cell) {
    for (const char c : cell) {
        // TSV cells are not quoted, so a tab or line break would split the row. Each becomes one
        // space, and reading the table back does not restore it.
        line += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    }
}

std::vector<std::string> Header(const auto& columns) {
    return std::vector<std::string>(columns.begin(), columns.end());
}

std::optional<Real> Frequency(int k, int n, Real period) {
    const Extended span = Extended(n) * Extended(period);
    if (span == 0) {
        return std::nullopt;
    }
    // The upper half of the bins stands for negative frequencies. With n = 8 and a period of 0.001
    // s the span is 0.008 s: k = 4 stays 4 and gives about 500 Hz, k = 5 becomes -3 and gives
    // about -375 Hz.
    const int signedK = k <= n / 2 ? k : k - n;
    return Real::FromExtended(Extended(signedK) / span);
}

} // namespace

TableFormat TableFormatFor(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".tsv" ? TableFormat::Tsv : TableFormat::Csv;
}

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

std::string RealCell(const std::optional<Real>& value) {
    return value ? ShortestText(*value) : std::string();
}

std::string IntegerCell(const std::optional<long long>& value) {
    return value ? std::to_string(*value) : std::string();
}

// A cell added or moved here needs the same change in ResultTableColumns, or values land under the
// wrong heading.
std::vector<std::string> ResultRowCells(const ResultRow& row) {
    std::vector<std::string> cells = {
        row.File,
        row.Status,
        IntegerCell(row.Samples),
        RealCell(row.SamplingPeriod),
        IntegerCell(row.ReferencePoints),
        IntegerCell(row.AnalyticalPoints),
        RealCell(row.Resistance),
        RealCell(row.Current),
        IntegerCell(row.EvaluateIndex),
        RealCell(row.EvaluateTime),
        IntegerCell(row.AverageFromIndex),
        IntegerCell(row.AverageToIndex),
        RealCell(row.AverageFromTime),
        RealCell(row.AverageToTime),
        RealCell(row.PotentialMean),
        RealCell(row.PotentialDeviation),
        RealCell(row.ConductanceMean),
        RealCell(row.ConductanceDeviation),
        row.AverageText,
        IntegerCell(row.FourierN),
        row.Message,
    };
    return cells;
}

std::string ResultTableHeader(TableFormat format) {
    return TableRow(format, Header(ResultTableColumns));
}

std::string SpectrumTable(const Document& doc, int n, TableFormat format) {
    std::string table = TableRow(format, Header(SpectrumColumns));
    for (int k = 0; k < n; ++k) {
        // Real and imaginary parts alternate from index 1, and element 0 is not read. The last bin
        // reads index 2 * n, so the buffer must reach that far.
        const Real re = doc.FourierBuffer[2 * k + 1];
        const Real im = doc.FourierBuffer[2 * k + 2];
        const Extended magnitude = std::hypot(Extended(re), Extended(im));
        table += TableRow(format,
                          {std::to_string(k), RealCell(Frequency(k, n, doc.Header.SamplingPeriod)),
                           RealCell(re), RealCell(im), RealCell(Real::FromExtended(magnitude))});
    }
    return table;
}

} // namespace korvelin
