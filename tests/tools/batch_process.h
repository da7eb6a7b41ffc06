// Running korvelin-batch as a separate process from a test, and the test vectors it runs.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/kit.h"

namespace korvelin::batch_test {

namespace fs = std::filesystem;

using ToolRun = testing::ProcessRun;
using Environment = testing::ProcessEnvironment;

// Runs the tool with `arguments` in `directory`; standard output and error are captured,
// unless standard output is to go to `output` (such as /dev/full).
ToolRun RunTool(const std::vector<std::string>& arguments, const fs::path& directory,
                const Environment& environment = {}, const fs::path& output = {});

// Whether this build's korvelin-batch draws pictures; one built without Qt refuses them.
bool DrawsPictures();
// Whether `arguments` ask for a picture (--plot or --report).
bool AsksForPictures(const std::vector<std::string>& arguments);
// What a run with `arguments` that is refused for `cause` says: in a build without pictures,
// a run that asks for one is refused for that first.
std::string RefusalFor(const std::vector<std::string>& arguments, const std::string& cause);

using testing::FreshDirectory;
using testing::ReadAll;
using testing::WriteAll;

// Every file below `directory`, as paths relative to it, sorted.
std::vector<std::string> FilesIn(const fs::path& directory);

fs::path Fixture(const std::string& name); // in tests/fixtures/vectors

struct Vector {
    std::string Name;
    std::vector<std::string> Args; // as in the manifest, paths relative to the vectors
};
std::vector<Vector> Manifest();
// Copies every vector's recording into `folder`, once each: vectors may share a recording.
void CopyVectorRecordings(const fs::path& folder);

// A vector's arguments for a run in another directory: the data file from the fixtures and
// the export into `outputDirectory`.
std::vector<std::string> ArgumentsFor(const Vector& vector, const fs::path& outputDirectory);

using Row = std::vector<std::string>;

// The cells of a CSV table, RFC 4180 quoting undone; lines end in CR LF.
std::vector<Row> ReadCsv(const std::string& text);
// The cell of a results table's row in `column`.
std::string Cell(const Row& row, std::string_view column);

} // namespace korvelin::batch_test
