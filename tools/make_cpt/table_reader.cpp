// korvelin-make-cpt: splitting lines into cells, the optional title row and the ATF preamble.
#include "table_reader.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "files/cpt/experiment_file.h"
#include "number_cell.h"

namespace korvelin::makecpt {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

bool IsSeparator(char c, Separator separator) {
    switch (separator) {
    case Separator::Tab:
        return c == '\t';
    case Separator::Semicolon:
        return c == ';';
    case Separator::Comma:
        return c == ',';
    case Separator::Whitespace:
        break;
    }
    return c == ' ' || c == '\t' || c == ',' || c == ';';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether the character at `at` ends a cell. Among spaces, a comma between two digits is a
// decimal comma ("0,001 -65,3"), not a separator.
bool EndsCell(std::string_view line, std::size_t at, Separator separator) {
    if (separator == Separator::Whitespace && line[at] == ',' && at > 0 && at + 1 < line.size() &&
        IsDigit(line[at - 1]) && IsDigit(line[at + 1])) {
        return false;
    }
    return IsSeparator(line[at], separator);
}

// One cell from `at`: a quoted text up to its closing quote, or everything up to the next
// separator. `at` is left on the separator that ends the cell, or at the end.
std::string ReadCell(std::string_view line, std::size_t& at, Separator separator) {
    std::string cell;
    if (at < line.size() && line[at] == '"') {
        for (++at; at < line.size(); ++at) {
            if (line[at] == '"') {
                if (at + 1 < line.size() && line[at + 1] == '"') {
                    cell.push_back('"');
                    ++at;
                    continue;
                }
                ++at;
                break;
            }
            cell.push_back(line[at]);
        }
        // Anything between the closing quote and the separator belongs to the cell, too.
    }
    while (at < line.size() && !EndsCell(line, at, separator)) {
        cell.push_back(line[at++]);
    }
    return std::string(Trimmed(cell));
}

bool ReadCount(std::string_view text, int& count) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    return ec == std::errc() && end == text.data() + text.size() && count >= 0;
}

constexpr int MaxAtfRecords = 10000;

// The first byte of `line` that no text table holds: a control character other than tab, CR
// and form feed; -1 when there is none.
int FirstBinaryByte(std::string_view line) {
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\r' && c != '\f') || byte == 0x7F) {
            return byte;
        }
    }
    return -1;
}

// An experiment data file begins with the type code of its sample list, in two bytes.
bool BeginsAsExperimentFile(std::string_view line) {
    return line.size() >= 2 && static_cast<unsigned char>(line[0]) == (SampleListType & 0xFF) &&
           static_cast<unsigned char>(line[1]) == (SampleListType >> 8);
}

std::string HexByte(int byte) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "0x%02X", static_cast<unsigned>(byte));
    return text.data();
}

// In a file separated by spaces, "t (ms)" comes as two words: a word in brackets is the unit
// of the title before it.
std::vector<std::string> JoinedUnits(std::vector<std::string> words) {
    std::vector<std::string> titles;
    for (std::string& word : words) {
        if (!titles.empty() && (word.starts_with('(') || word.starts_with('['))) {
            titles.back() += " " + word;
        } else {
            titles.push_back(std::move(word));
        }
    }
    return titles;
}

} // namespace

std::vector<std::string> SplitCells(std::string_view line, Separator separator) {
    std::vector<std::string> cells;
    // Empty cells are counted and made only when a cell with text follows them: the empty
    // cells at the end of a line are dropped, and a long line of nothing but separators
    // must not cost a string for each.
    std::size_t emptyCells = 0;
    const auto add = [&](std::string cell) {
        if (cell.empty()) {
            ++emptyCells;
            return;
        }
        cells.resize(cells.size() + emptyCells);
        emptyCells = 0;
        cells.push_back(std::move(cell));
    };
    std::size_t at = 0;
    const bool collapse = separator == Separator::Whitespace;
    while (true) {
        if (collapse) {
            while (at < line.size() && IsSeparator(line[at], separator)) {
                ++at;
            }
            if (at == line.size()) {
                break;
            }
        } else {
            while (at < line.size() && line[at] == ' ') {
                ++at;
            }
        }
        add(ReadCell(line, at, separator));
        if (at == line.size()) {
            break;
        }
        ++at; // the separator
    }
    return cells;
}

Separator DetectSeparator(std::string_view line) {
    if (line.find('\t') != std::string_view::npos) {
        return Separator::Tab;
    }
    if (line.find(';') != std::string_view::npos) {
        return Separator::Semicolon;
    }
    // Commas that all stand between two digits, on a line whose cells spaces part, are
    // decimal commas ("0,001 -65,3"); any other comma parts the cells.
    bool separatingComma = false;
    for (std::size_t at = line.find(','); at != std::string_view::npos;
         at = line.find(',', at + 1)) {
        separatingComma = separatingComma || EndsCell(line, at, Separator::Whitespace);
    }
    const bool spaced = line.find(' ') != std::string_view::npos;
    if (separatingComma || (line.find(',') != std::string_view::npos && !spaced)) {
        return Separator::Comma;
    }
    return Separator::Whitespace;
}

bool TableReader::ReadLine(std::string& text) {
    if (!std::getline(in_, text)) {
        return false;
    }
    ++line_;
    if (line_ == 1) {
        experimentFile_ = BeginsAsExperimentFile(text);
    }
    if (!text.empty() && text.back() == '\r') {
        text.pop_back();
    }
    const bool crInside = text.find('\r') != std::string::npos;
    crAlone_ = crAlone_ || crInside;
    if (binaryByte_ < 0 && (!firstRowGiven_ || crInside)) {
        binaryByte_ = FirstBinaryByte(text);
        binaryLine_ = line_;
    }
    if (line_ == 1 && text.starts_with("\xEF\xBB\xBF")) {
        text.erase(0, 3); // the byte order mark of UTF-8
    }
    return true;
}

bool TableReader::NextSignificantLine(std::string& text) {
    while (ReadLine(text)) {
        const std::string_view t = Trimmed(text);
        if (!t.empty() && t.front() != '#') {
            return true;
        }
    }
    return false;
}

// A binary file, say an experiment data file given as input, is named for what it is: its
// lines would read as a column or as a text with CR alone. The lines of old Mac text end in
// CR alone: the whole file reads as one line, whose cells would make no sense.
bool TableReader::IsNoTextTable(std::string& error) const {
    if (binaryByte_ >= 0) {
        error = experimentFile_ ? "the file is an experiment data file, not a table of columns"
                                : "the file is not text (line " + std::to_string(binaryLine_) +
                                      " holds the byte " + HexByte(binaryByte_) +
                                      "); give a table of columns as text";
        return true;
    }
    if (!crAlone_) {
        return false;
    }
    error = "line " + std::to_string(line_) +
            ": the lines end in CR alone, as in old Mac text; convert the line ends to LF or "
            "CR LF";
    return true;
}

bool TableReader::Start(std::string& error) {
    const int first = in_.peek();
    if (first == 0xFF || first == 0xFE) {
        error = "the file is UTF-16 text; save it as UTF-8 or ANSI text";
        return false;
    }
    std::string text;
    if (!NextSignificantLine(text)) {
        return !IsNoTextTable(error);
    }
    if (IsNoTextTable(error)) {
        return false;
    }
    const std::vector<std::string> words = SplitCells(text, Separator::Whitespace);
    if (words.size() == 2 && words[0] == "ATF" && LooksLikeNumber(words[1])) {
        return StartAtf(error);
    }
    separator_ = DetectSeparator(text);
    std::vector<std::string> cells = SplitCells(text, separator_);
    for (const std::string& cell : cells) {
        if (LooksLikeNumber(cell)) {
            pending_ = std::move(text);
            pendingLine_ = line_;
            havePending_ = true;
            return true;
        }
    }
    titles_ =
        separator_ == Separator::Whitespace ? JoinedUnits(std::move(cells)) : std::move(cells);
    return true;
}

// ATF: "ATF" and its version, then the number of header records and of columns, then the
// records ("key=value" in quotes), then one line of quoted column titles, then the data.
bool TableReader::StartAtf(std::string& error) {
    atf_ = true;
    std::string text;
    const std::string early = "the ATF preamble ends early, at line ";
    if (!ReadLine(text)) {
        error = early + std::to_string(line_);
        return false;
    }
    const std::vector<std::string> counts = SplitCells(text, Separator::Whitespace);
    int records = 0;
    int columns = 0;
    if (counts.size() != 2 || !ReadCount(counts[0], records) || !ReadCount(counts[1], columns) ||
        records > MaxAtfRecords || columns < 1) {
        error = "line " + std::to_string(line_) +
                ": an ATF file gives here the number of header records and of columns";
        return false;
    }
    for (int k = 0; k < records; ++k) {
        if (!ReadLine(text)) {
            error = early + std::to_string(line_);
            return false;
        }
        if (!Trimmed(text).starts_with('"')) {
            error = "line " + std::to_string(line_) + ": expected ATF header record " +
                    std::to_string(k + 1) + " of " + std::to_string(records) +
                    ", a quoted \"key=value\"";
            return false;
        }
    }
    if (!ReadLine(text)) {
        error = early + std::to_string(line_);
        return false;
    }
    titles_ = SplitCells(text, DetectSeparator(text));
    if (titles_.size() != static_cast<std::size_t>(columns)) {
        error = "line " + std::to_string(line_) + ": the ATF preamble announces " +
                std::to_string(columns) + " columns, but the title line names " +
                std::to_string(titles_.size());
        return false;
    }
    if (NextSignificantLine(text)) {
        separator_ = DetectSeparator(text);
        pending_ = std::move(text);
        pendingLine_ = line_;
        havePending_ = true;
    }
    return true;
}

bool TableReader::Next(std::vector<std::string>& cells, int& line, std::string& error) {
    error.clear();
    std::string text;
    if (havePending_) {
        havePending_ = false;
        text = std::move(pending_);
        line = pendingLine_;
    } else if (NextSignificantLine(text)) {
        line = line_;
        if (IsNoTextTable(error)) {
            return false;
        }
    } else {
        if (!IsNoTextTable(error) && in_.bad()) {
            error = "the input could not be read";
        }
        return false;
    }
    firstRowGiven_ = true;
    cells = SplitCells(text, separator_);
    return true;
}

} // namespace korvelin::makecpt
