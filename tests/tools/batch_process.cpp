// Running korvelin-batch as a separate process, reading the vector manifest and its tables.
#include "batch_process.h"

#include "results/result_table.h"
#include "support/manifest_line.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace korvelin::batch_test {
namespace {

// The tool as built, or the copy that KORVELIN_BATCH_TOOL names in the environment.
std::string BuiltTool() {
    // An empty variable counts as unset, so the built path is used then too; the null check must
    // come first, since the value is read only after it.
    const char* named = std::getenv("KORVELIN_BATCH_TOOL");
    return named != nullptr && *named != '\0' ? std::string(named)
                                              : std::string(KORVELIN_BATCH_TOOL);
}

} // namespace

bool DrawsPictures() {
    return KORVELIN_BATCH_PICTURES;
}

bool AsksForPictures(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return argument == "--plot" || argument == "--report";
    });
}

std::string RefusalFor(const std::vector<std::string>& arguments, const std::string& cause) {
    return AsksForPictures(arguments) && !DrawsPictures() ? "not available in this build" : cause;
}

ToolRun RunTool(const std::vector<std::string>& arguments, const fs::path& directory,
                const Environment& environment, const fs::path& output) {
    return testing::RunProcess(BuiltTool(), arguments, directory, environment, output);
}

std::vector<std::string> FilesIn(const fs::path& directory) {
    std::vector<std::string> names;
    // The iterator yields folders as well as what is in them: a folder rec holding a.cpt gives
    // both "rec" and "rec/a.cpt".
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        names.push_back(fs::relative(entry.path(), directory).string());
    }
    // Directory iteration has no specified order, so sorting is what lets callers compare the list
    // with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

fs::path Fixture(const std::string& name) {
    return fs::path(KORVELIN_FIXTURES) / "vectors" / name;
}

std::vector<Vector> Manifest() {
    std::vector<Vector> vectors;
    std::ifstream in(Fixture("manifest.jsonl"));
    for (std::string line; std::getline(in, line);) {
        // A vector's arguments lie between the first "[" and the first "]" of its line; a line
        // lacking either bracket is skipped.
        const std::size_t open = line.find('[');
        const std::size_t close = line.find(']');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        // The name is the second string before the bracket; with fewer than two, at(1) throws
        // instead of giving a nameless vector.
        const std::vector<std::string> head = testing::ManifestStrings(line.substr(0, open));
        vectors.push_back({head.at(1), testing::ManifestStrings(line.substr(open, close - open))});
    }
    return vectors;
}

void CopyVectorRecordings(const fs::path& folder) {
    for (const Vector& vector : Manifest()) {
        // Without skip_existing, the second vector that shares a recording would make copy_file
        // throw.
        fs::copy_file(Fixture(vector.Name + ".cpt"), folder / (vector.Name + ".cpt"),
                      fs::copy_options::skip_existing);
    }
}

std::vector<std::string> ArgumentsFor(const Vector& vector, const fs::path& outputDirectory) {
    std::vector<std::string> arguments = vector.Args;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--export" && i + 1 < arguments.size()) {
            arguments[i + 1] = (outputDirectory / arguments[i + 1]).string();
            // Steps over the path just rewritten, so that an export name ending in .cpt or .ini is
            // not then turned into a fixture path.
            ++i;
        } else if (arguments[i].ends_with(".cpt") || arguments[i].ends_with(".ini")) {
            arguments[i] = Fixture(arguments[i]).string();
        }
    }
    return arguments;
}

// The cells of a table, RFC 4180 quoting undone; lines end in CR LF.
std::vector<Row> ReadCsv(const std::string& text) {
    // One pass with a single state, inside or outside quotes: the line a,"b,""c""" gives the two
    // cells a and b,"c".
    std::vector<Row> rows;
    Row row;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Tested before the lone quote, because a doubled one stands for a quote character and
            // leaves the cell open.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(cell));
            // A moved-from string has an unspecified value, so it is cleared before the next cell
            // is gathered.
            cell.clear();
        } else if (c == '\n') {
            // Only a line feed outside quotes finishes a row, so the last line needs one too.
            row.push_back(std::move(cell));
            cell.clear();
            rows.push_back(std::move(row));
            row.clear();
        } else if (c != '\r') {
            cell += c;
        }
    }
    return rows;
}

std::string Cell(const Row& row, std::string_view column) {
    // The column's place in ResultTableColumns is its index in the row, so rows must keep that
    // order.
    const auto at = std::find(ResultTableColumns.begin(), ResultTableColumns.end(), column);
    return row.at(static_cast<std::size_t>(at - ResultTableColumns.begin()));
}

} // namespace korvelin::batch_test
