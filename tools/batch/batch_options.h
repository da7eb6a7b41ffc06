// The command line of korvelin-batch: what each option asks for, read without applying any of
// it, so that a mistyped command is refused before a file is touched.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/abf/abf_recording.h"
#include "run/run_options.h"

namespace korvelin::batch {

// The options of the run of one recording, and what the command does with many: the table,
// the workers, the paths given.
struct BatchOptions : RunOptions {
    std::optional<std::string> Table; // the results table; "-" for standard output
    bool NoHeader = false;
    int Jobs = 0; // workers; 0 for one per core
    bool Quiet = false;
    bool FollowLinks = false;             // a folder scan follows links to folders
    std::optional<std::string> Recompute; // a table to compute again instead of a run
    std::optional<std::string> Base;      // where its recordings are, if not beside it
    std::vector<std::string> Paths;       // recordings and folders, as given
    AbfSweepChoice Sweeps;                // --sweep: of each ABF file, one sweep or all
    bool Help = false;
    bool Version = false;
};

struct ParseOutcome {
    bool Ok = false;
    BatchOptions Options;
    std::string Error; // one line, when not Ok
};

// Reads argv[1..]. Each option takes exactly its number of following arguments, whatever
// they look like ("-1" is a valid minimum text); "--" ends the options. Every other
// argument is a recording or a folder of them, in Paths; DataFile is the first.
ParseOutcome ParseCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
std::string UsageText();

// What both programs of the tool do first: read the command line, refuse a wrong one and
// answer --help and --version. Returns the exit status when that ends the program.
std::optional<int> StartCommandLine(int argc, char** argv, BatchOptions& options);

} // namespace korvelin::batch
