// The fixture kit of the tests, the benchmarks and the fuzz targets: temporary folders, whole
// files read and written, a program run as a process, and recordings written as experiment
// data files by the program's own writer. Free of Qt and of GoogleTest, so that every test,
// benchmark and fuzz target can link it (korvelin_test_kit).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/experiment_header.h"
#include "document/sample.h"

namespace korvelin::testing {

// A fresh temporary folder for one test, removed with everything in it at the end, even
// where the test took away its owner's rights.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A new empty folder below one temporary folder of the whole program, which is removed when
// the program ends: for files that outlive a test's scope, such as a benchmark's recording.
std::filesystem::path FreshDirectory();

// The whole file; empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& path);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
// Replaces the file's content with `bytes`, following a link as any writer would.
void WriteAll(const std::filesystem::path& path, std::string_view bytes);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// What a program run as a process came to.
struct ProcessRun {
    int Status = -1; // exit status, or 128 + signal; -1 when it could not be waited for
    std::string Out;
    std::string Err;
    // A run as user 65534 that could not start: that user cannot enter the run's folder or
    // the folder the program was copied to (a temporary folder below a private one), or root
    // cannot become that user here.
    bool NobodyCannotRun = false;
};

struct ProcessEnvironment {
    std::vector<std::string> Set;   // "NAME=value"
    std::vector<std::string> Unset; // names
    bool AsNobody = false;          // run by root: as user and group 65534, for whom modes count
    // When set, `Signal` is sent to the process as soon as `SignalWhenExists` exists.
    int Signal = 0;
    std::filesystem::path SignalWhenExists = {};
    std::vector<int> IgnoredAtStart = {}; // signals the process starts ignoring, as under nohup
    // When set, the process is killed (SIGKILL, status 137) once it has run this long, so
    // that a test of what could hang (a FIFO, a device) fails instead of waiting for ever.
    std::chrono::milliseconds TimeLimit{0};
    // Standard output and error go to /dev/null and nothing is captured: for benchmarks.
    bool Quiet = false;
};

// Runs `program` (a path, or a name looked up in PATH) with `arguments` in `directory` and
// waits for it; standard output and error are captured, unless standard output is to go to
// `output` (such as /dev/full).
ProcessRun RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& directory,
                      const ProcessEnvironment& environment = {},
                      const std::filesystem::path& output = {});

// Writes `samples` and `header` as an experiment data file at `path` through the program's
// own encoder and checked writer; returns `path`, or an empty path when it cannot be written.
std::filesystem::path WriteRecording(const std::filesystem::path& path,
                                     std::span<const Sample> samples,
                                     const ExperimentHeader& header = ExperimentHeader::Defaults());

} // namespace korvelin::testing
