// CSV and TSV tables read back into cells.
#include "results/table_text.h"

namespace korvelin {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::string TooLongCell(std::size_t line) {
    return "line " + std::to_string(line) + ": a cell is longer than any table holds (" +
           std::to_string(LongestTableCell) + " bytes)";
}

// Takes the line ending at `at` (CR LF or LF), if one is there.
bool TakeLineEnd(std::string_view bytes, std::size_t& at) {
    if (bytes.substr(at).starts_with("\r\n")) {
        at += 2;
        return true;
    }
    if (at < bytes.size() && bytes[at] == '\n') {
        ++at;
        return true;
    }
    return false;
}

class CsvReader {
public:
    explicit CsvReader(std::string_view bytes) : bytes_(bytes) {}

    bool Read(TableCells& rows, std::string& error) {
        while (at_ < bytes_.size()) {
            std::vector<std::string> row;
            if (!ReadRow(row, error)) {
                return false;
            }
            rows.push_back(std::move(row));
            ++line_;
        }
        return true;
    }

private:
    bool ReadRow(std::vector<std::string>& row, std::string& error) {
        for (;;) {
            std::string cell;
            if (!ReadCell(cell, error)) {
                return false;
            }
            row.push_back(std::move(cell));
            if (at_ < bytes_.size() && bytes_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ == bytes_.size() || TakeLineEnd(bytes_, at_)) {
                return true;
            }
            error = "line " + std::to_string(line_) + ": text after a closing quote";
            return false;
        }
    }

    bool ReadCell(std::string& cell, std::string& error) {
        if (at_ >= bytes_.size() || bytes_[at_] != '"') {
            // Up to the separator or the line's end; a lone CR belongs to the cell.
            const std::size_t from = at_;
            while (at_ < bytes_.size() && bytes_[at_] != ',' && bytes_[at_] != '\n' &&
                   !bytes_.substr(at_).starts_with("\r\n")) {
                ++at_;
            }
            if (at_ - from > LongestTableCell) {
                error = TooLongCell(line_);
                return false;
            }
            cell = bytes_.substr(from, at_ - from);
            return true;
        }
        const std::size_t startLine = line_;
        for (++at_; at_ < bytes_.size(); ++at_) {
            const char c = bytes_[at_];
            if (c == '"') {
                if (at_ + 1 < bytes_.size() && bytes_[at_ + 1] == '"') {
                    cell += '"';
                    ++at_;
                    continue;
                }
                ++at_;
                return true;
            }
            line_ += c == '\n' ? 1 : 0;
            cell += c;
            if (cell.size() > LongestTableCell) {
                error = TooLongCell(startLine);
                return false;
            }
        }
        error = "line " + std::to_string(startLine) + ": a quoted cell is not closed";
        return false;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};

bool ReadTsv(std::string_view bytes, TableCells& rows, std::string& error) {
    std::size_t at = 0;
    for (std::size_t number = 1; at < bytes.size(); ++number) {
        const std::size_t end = bytes.find('\n', at);
        std::string_view line = bytes.substr(at, end == std::string_view::npos ? end : end - at);
        at = end == std::string_view::npos ? bytes.size() : end + 1;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        std::vector<std::string> row;
        for (std::size_t from = 0;;) {
            const std::size_t tab = line.find('\t', from);
            const std::string_view cell =
                line.substr(from, tab == std::string_view::npos ? tab : tab - from);
            if (cell.size() > LongestTableCell) {
                error = TooLongCell(number);
                return false;
            }
            row.emplace_back(cell);
            if (tab == std::string_view::npos) {
                break;
            }
            from = tab + 1;
        }
        rows.push_back(std::move(row));
    }
    return true;
}

} // namespace

bool ReadTableText(std::string_view bytes, TableFormat format, TableCells& rows,
                   std::string& error) {
    if (bytes.starts_with(ByteOrderMark)) {
        bytes.remove_prefix(ByteOrderMark.size());
    }
    TableCells read;
    if (format == TableFormat::Tsv) {
        if (!ReadTsv(bytes, read, error)) {
            return false;
        }
    } else if (!CsvReader(bytes).Read(read, error)) {
        return false;
    }
    rows = std::move(read);
    return true;
}

} // namespace korvelin
