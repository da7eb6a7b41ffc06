// Running korvelin-batch as a separate process from a test, and the test vectors it runs.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin::batch_test {

namespace fs = std::filesystem;

struct ToolRun {
    int Status = -1; // exit status, or 128 + signal
    std::string Out;
    std::string Err;
    // A run as user 65534 that could not start: that user cannot enter the run's folder or
    // the folder the tool was copied to (a temporary folder below a private one), or root
    // cannot become that user here.
    bool NobodyCannotRun = false;
};

struct Environment {
    std::vector<std::string> Set;   // "NAME=value"
    std::vector<std::string> Unset; // names
    bool AsNobody = false;          // run by root: as user and group 65534, for whom modes count
    // When set, `Signal` is sent to the tool as soon as `SignalWhenExists` exists.
    int Signal = 0;
    fs::path SignalWhenExists = {};
    std::vector<int> IgnoredAtStart = {}; // signals the tool starts ignoring, as under nohup
    // When set, the tool is killed (SIGKILL, status 137) once it has run this long, so that a
    // test of what could hang (a FIFO, a device) fails instead of waiting for ever.
    std::chrono::milliseconds TimeLimit{0};
};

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

// A new empty directory for one test, removed when the test program ends.
fs::path FreshDirectory();

// Every file below `directory`, as paths relative to it, sorted.
std::vector<std::string> FilesIn(const fs::path& directory);

std::string ReadAll(const fs::path& path);
void WriteAll(const fs::path& path, const std::string& bytes);

fs::path Fixture(const std::string& name); // in tests/fixtures/vectors

struct Vector {
    std::string Name;
    std::vector<std::string> Args; // as in the manifest, paths relative to the vectors
};
std::vector<Vector> Manifest();

// A vector's arguments for a run in another directory: the data file from the fixtures and
// the export into `outputDirectory`.
std::vector<std::string> ArgumentsFor(const Vector& vector, const fs::path& outputDirectory);

using Row = std::vector<std::string>;

// The cells of a CSV table, RFC 4180 quoting undone; lines end in CR LF.
std::vector<Row> ReadCsv(const std::string& text);
// The cell of a results table's row in `column`.
std::string Cell(const Row& row, std::string_view column);

} // namespace korvelin::batch_test
