// korvelin-make-cpt: reads a text table as acquisition programs export it, row by row: columns
// separated by tabs, semicolons, commas or spaces, an optional row of column titles, comment
// lines starting with #, and Axon Text Files (ATF) with their preamble and column titles.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin::makecpt {

// How the cells of a line are separated. Whitespace is the plain column format: any run of
// spaces, tabs, commas and semicolons separates two cells, except a comma between two digits,
// which is a decimal comma. The others split at exactly that
// character, so that an empty cell stays in its place.
enum class Separator { Whitespace, Tab, Semicolon, Comma };

// Splits one line into cells. A cell in double quotes may hold separators; "" inside quotes
// is one quote. Spaces around cells are dropped, and so are empty cells at the end of a line.
std::vector<std::string> SplitCells(std::string_view line, Separator separator);

// The separator of a file whose first line is `line`: a tab, else a semicolon, else a comma,
// else whitespace.
Separator DetectSeparator(std::string_view line);

class TableReader {
public:
    explicit TableReader(std::istream& in) : in_(in) {}

    // Reads up to the first data row: the ATF preamble, the row of column titles if the first
    // line holds no number at all, or nothing. On failure `error` says what was wrong.
    bool Start(std::string& error);

    // The column titles, empty when the file has none.
    const std::vector<std::string>& Titles() const { return titles_; }
    bool IsAtf() const { return atf_; }
    // How the data rows' cells are separated; known once Start has found the first row.
    Separator CellSeparator() const { return separator_; }

    // The next data row and its line number; false at the end of the input or on an error,
    // which leaves `error` non-empty.
    bool Next(std::vector<std::string>& cells, int& line, std::string& error);

private:
    bool ReadLine(std::string& text);
    bool IsNoTextTable(std::string& error) const;
    bool NextSignificantLine(std::string& text);
    bool StartAtf(std::string& error);

    std::istream& in_;
    int line_ = 0;
    Separator separator_ = Separator::Whitespace;
    std::vector<std::string> titles_;
    bool atf_ = false;
    bool havePending_ = false;
    std::string pending_;
    int pendingLine_ = 0;
    bool crAlone_ = false; // a line held a CR before its end: old Mac text, CR alone
    // Whether the input is text is told by the lines up to its first data row, and by any
    // line with a CR alone: the first byte there that no text holds, and its line.
    bool firstRowGiven_ = false;
    int binaryByte_ = -1;
    int binaryLine_ = 0;
    bool experimentFile_ = false; // it begins as an experiment data file does
};

} // namespace korvelin::makecpt
