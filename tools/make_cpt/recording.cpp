// korvelin-make-cpt: rows of a text table read as samples, with their units and checks.
#include "recording.h"

#include <algorithm>
#include <cmath>

#include "document/shown_text.h"
#include "number_cell.h"
#include "table_reader.h"

namespace korvelin::makecpt {
namespace {

// Reads a text table row by row into samples of time and potential, and words the messages about
// it. ReadRecording settles the units from options and titles first, then passes each row to a
// RowReader, which checks it, updates the statistics and keeps the rows asked for. Whether the
// titles fit the columns is checked last, when the rows have shown how many columns there are. All
// of this fills a local Recording that reaches the caller only on success.
std::string At(int line) {
    return "line " + std::to_string(line);
}

std::string At(int line, int column) {
    return At(line) + ", column " + std::to_string(column);
}

std::string Columns(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " column" : " columns");
}

// A prefix, not a whole option: ResolveUnit appends "-column" or "-unit" to it.
std::string_view Option(Quantity quantity) {
    return quantity == Quantity::Time ? "--time" : "--potential";
}

std::string_view NameOf(Quantity quantity) {
    return quantity == Quantity::Time ? "time" : "potential";
}

// The unit of one column: the command line's, else its title's, else the base unit.
bool ResolveUnit(const std::optional<ColumnUnit>& given, const std::vector<std::string>& titles,
                 int column, Quantity quantity, ColumnUnit& unit, UnitSource& source,
                 std::string& error) {
    // A given unit is taken before the title is looked at, so a title with an unknown unit is no
    // error then.
    if (given) {
        unit = *given;
        source = UnitSource::Option;
        return true;
    }
    // Covers a table without titles as well. Unit and source keep the defaults of Recording,
    // seconds or volts. `column` must be at least 1, because the index below is column - 1.
    if (static_cast<std::size_t>(column) > titles.size()) {
        return true;
    }
    const std::string& title = titles[static_cast<std::size_t>(column - 1)];
    const TitleUnit found = UnitOfTitle(title, quantity);
    if (found.Found == TitleUnit::Kind::Unknown) {
        error = "column " + std::to_string(column) + " \"" + title + "\": \"" + found.Text +
                "\" is not a unit of " + std::string(NameOf(quantity)) + " (" +
                std::string(ColumnUnitNames(quantity)) + "); choose the column with " +
                std::string(Option(quantity)) + "-column or give its unit with " +
                std::string(Option(quantity)) + "-unit";
        return false;
    }
    // A title that names no unit at all falls through both tests and also leaves the default.
    if (found.Found == TitleUnit::Kind::Known) {
        unit = found.Unit;
        source = UnitSource::Title;
    }
    return true;
}

// Carries what one row needs from the rows before it: the first row's line and column count, and
// the previous time as written. It keeps references to the setup and the Recording, so both must
// outlive it.
class RowReader {
public:
    RowReader(const ColumnSetup& setup, Separator separator, Recording& r)
        : setup_(setup), separator_(separator), r_(r) {}

    // The column check comes first because the cell lookups rely on it. Statistics cover each
    // accepted row, whether or not its sample is kept.
    bool Read(const std::vector<std::string>& cells, int line, std::string& error) {
        if (!CheckColumns(cells, line, error)) {
            return false;
        }
        Sample s;
        if (!ReadCell(cells, setup_.TimeColumn, r_.TimeUnit, line, s.Time, error) ||
            !ReadCell(cells, setup_.PotentialColumn, r_.PotentialUnit, line, s.Potential, error)) {
            return false;
        }
        const std::string& timeText = cells[static_cast<std::size_t>(setup_.TimeColumn - 1)];
        if (r_.Rows == 0) {
            r_.FirstTime = s.Time;
        } else {
            // Equal times give a step of 0 and pass; only a negative step is refused. Both times
            // are already scaled by the column's unit.
            const Extended step = Extended(s.Time) - r_.LastTime;
            if (step < 0) {
                error = At(line, setup_.TimeColumn) + ": the time \"" + timeText +
                        "\" is earlier than \"" + previousTime_ + "\" on " + At(previousLine_) +
                        "; the times must not go backwards";
                return false;
            }
            // ShortestStep starts at 0, which std::min would never leave, so the second row sets
            // it outright. LongestStep can start at 0, as no step is negative. Times 0, 2, 3, 7
            // give steps 2, 1, 4: the shortest goes 2, 1, 1 and the longest 2, 2, 4.
            r_.ShortestStep = r_.Rows == 1 ? step : std::min(r_.ShortestStep, step);
            r_.LongestStep = std::max(r_.LongestStep, step);
        }
        r_.LastTime = s.Time;
        // The cell's own text is kept so that an error quotes the time as the file writes it, not
        // the scaled value.
        previousTime_ = timeText;
        previousLine_ = line;
        if (std::fabs(Extended(s.Potential)) > 10) {
            ++r_.AboveTenVolts;
        }
        // Rows is still the index of this row, counted from 0, so it is raised only afterwards.
        // With Every = 3 rows 0, 3, 6 qualify; with Keep = 2 row 6 is read and checked but not
        // stored. Every must not be 0, as it is the divisor.
        if (r_.Rows % static_cast<std::size_t>(setup_.Every) == 0 &&
            r_.Samples.size() < setup_.Keep) {
            r_.Samples.push_back(s);
        }
        ++r_.Rows;
        return true;
    }

private:
    // The first data row fixes the number of columns and must reach both chosen ones; later rows
    // need only match it. That keeps the cell indexes of every accepted row in range.
    bool CheckColumns(const std::vector<std::string>& cells, int line, std::string& error) {
        if (r_.Rows > 0) {
            if (cells.size() == r_.Columns) {
                return true;
            }
            error = At(line) + ": " + Columns(cells.size()) + ", where " + At(firstLine_) +
                    " has " + std::to_string(r_.Columns);
            return false;
        }
        r_.Columns = cells.size();
        firstLine_ = line;
        const auto needed =
            static_cast<std::size_t>(std::max(setup_.TimeColumn, setup_.PotentialColumn));
        if (r_.Columns < needed) {
            // Names the quantity in the column further right, the one `needed` stands for. With
            // time in 1, potential in 4 and rows of 3 cells, the message misses column 4 for the
            // potential.
            const bool time = setup_.TimeColumn > setup_.PotentialColumn;
            error = At(line) + ": " + Columns(r_.Columns) + ", so there is no column " +
                    std::to_string(needed) + " for the " + (time ? "time" : "potential");
            return false;
        }
        return true;
    }

    bool ReadCell(const std::vector<std::string>& cells, int column, const ColumnUnit& unit,
                  int line, Real& value, std::string& error) {
        std::string why;
        const std::string& cell = cells[static_cast<std::size_t>(column - 1)];
        // Only quotes let a comma into a cell of a file separated by commas, and a spreadsheet
        // quotes "1,234" for its thousands separator as readily as for a decimal comma.
        if (separator_ == Separator::Comma && cell.find(',') != std::string::npos) {
            error = At(line, column) + ": \"" + WithoutControls(cell) +
                    "\" is ambiguous in a file separated by commas: its comma may separate "
                    "thousands or decimals; write the number with a decimal point and without "
                    "a thousands separator";
            return false;
        }
        if (!ReadNumberCell(cell, unit.Exponent, value, why)) {
            error = At(line, column) + ": " + why;
            return false;
        }
        return true;
    }

    const ColumnSetup& setup_;
    Separator separator_;
    Recording& r_;
    int firstLine_ = 0;
    int previousLine_ = 0;
    std::string previousTime_;
};

// Titles name the columns only when there is one for each column; "Time (ms) Membrane
// potential (mV)" in a file separated by spaces cannot be matched to two columns.
bool CheckTitles(const Recording& r, const ColumnSetup& setup, std::string& error) {
    // Needs the rows read first, since r.Columns comes from the first of them. In the example
    // above the spaces make five titles for two columns. Where both units are given, nothing
    // depends on the titles.
    if (r.Titles.empty() || r.Rows == 0 || r.Titles.size() == r.Columns ||
        (setup.TimeUnit && setup.PotentialUnit)) {
        return true;
    }
    error = "the title row names " + std::to_string(r.Titles.size()) +
            " columns, but the rows have " + std::to_string(r.Columns) +
            ", so the titles cannot say the units; give --time-unit and --potential-unit";
    return false;
}

// How many unused columns a note names before it counts the rest.
constexpr std::size_t NamedUnusedColumns = 5;

} // namespace

std::string UnusedColumnsNote(const Recording& r, const std::vector<int>& used) {
    // Titles that do not match the columns one to one could label the wrong column, so the note
    // then gives bare numbers.
    const bool titled = r.Titles.size() == r.Columns;
    std::vector<std::string> named;
    std::size_t unused = 0;
    for (std::size_t column = 1; column <= r.Columns; ++column) {
        if (std::find(used.begin(), used.end(), static_cast<int>(column)) != used.end()) {
            continue;
        }
        // Counts each unused column but names the first five. With columns 3 to 10 unused the note
        // reads "columns 3, 4, 5, 6, 7 and 3 more are not used".
        if (++unused <= NamedUnusedColumns) {
            named.push_back(std::to_string(column) +
                            (titled ? " \"" + WithoutControls(r.Titles[column - 1]) + "\"" : ""));
        }
    }
    if (unused == 0) {
        return {};
    }
    if (unused > named.size()) {
        named.push_back(std::to_string(unused - named.size()) + " more");
    }
    std::string list = named.front();
    for (std::size_t k = 1; k < named.size(); ++k) {
        list += (k + 1 == named.size() ? " and " : ", ") + named[k];
    }
    return unused == 1 ? "column " + list + " is not used" : "columns " + list + " are not used";
}

bool ReadRecording(std::istream& in, const ColumnSetup& setup, Recording& recording,
                   std::string& error) {
    TableReader table(in);
    if (!table.Start(error)) {
        return false;
    }
    Recording r;
    r.Titles = table.Titles();
    // The units must be settled before the rows, because each cell is scaled by its unit's
    // exponent as it is read.
    if (!ResolveUnit(setup.TimeUnit, r.Titles, setup.TimeColumn, Quantity::Time, r.TimeUnit,
                     r.TimeUnitSource, error) ||
        !ResolveUnit(setup.PotentialUnit, r.Titles, setup.PotentialColumn, Quantity::Potential,
                     r.PotentialUnit, r.PotentialUnitSource, error)) {
        return false;
    }
    RowReader rows(setup, table.CellSeparator(), r);
    std::vector<std::string> cells;
    int line = 0;
    while (table.Next(cells, line, error)) {
        if (!rows.Read(cells, line, error)) {
            return false;
        }
    }
    // Next ends the loop at the end of the table as well as on a failure; a non-empty `error`
    // tells the two apart. A table without data rows passes, with Rows at 0.
    if (!error.empty() || !CheckTitles(r, setup, error)) {
        return false;
    }
    recording = std::move(r);
    return true;
}

} // namespace korvelin::makecpt
