// The recordings of a run over many: the paths given, the folders searched for
// recordings, and each recording's own output names made from the patterns of the options.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/abf/abf_recording.h"
#include "run/run_options.h"

namespace korvelin {

// What the outputs' patterns are filled with.
inline constexpr std::string_view NamePlaceholder = "{name}";

// Whether the file holds sweeps, of which a run reads one: an ABF or NWB file, by its name.
bool HasSweeps(const std::string& path);

// One recording of a run: a file, and of an ABF or NWB file the sweep that its run reads.
struct Recording {
    std::string Path;
    std::optional<std::size_t> Sweep; // of an ABF or NWB file, from 0
    // A folder that cannot be searched stands among the recordings with its error, so that
    // it gets a failed row and the rest go on.
    std::string Unreadable = {};
    // Found in a folder's listing as a file that is no link.
    bool Listed = false;
    // The path as messages name it, with the sweep of an ABF file: "cell.abf, sweep 2".
    std::string Label() const;
};

// True when the paths name more than one recording or any folder, or --sweep all names the
// sweeps of an ABF or NWB file: the run then takes output patterns and gives every recording a row,
// whatever the number found.
bool IsRunOverMany(const std::vector<std::string>& paths, const AbfSweepChoice& sweeps);

// Every recording the paths name, in their order: a path that is not a folder stands for
// itself (read or refused by its own run); a folder gives every file below it whose name ends
// in ".cpt", ".abf" or ".nwb" in any case, in sorted path order. An ABF or NWB file gives the
// sweep `sweeps` names (--sweep), or with --sweep all each of its sweeps (of an NWB file its
// current-clamp series). A link to a folder is searched
// only with `followLinks`, and each folder once; a folder that cannot be searched stands in
// its sorted place with its error in Unreadable. False with `error` when no recording is
// found, or a path holds a NUL byte (before anything is searched).
bool FindRecordings(const std::vector<std::string>& paths, const AbfSweepChoice& sweeps,
                    std::vector<Recording>& recordings, std::string& error,
                    bool followLinks = false);

// `pattern` with every {name} replaced by the recording's file name without its extension,
// followed for a sweep of an ABF or NWB file by "-s" and the sweep's number: "cell-s02".
std::string OutputName(std::string_view pattern, const Recording& recording);

// The options of one recording's run: `options` with its data file, sweep and output names.
RunOptions OptionsFor(const RunOptions& options, const Recording& recording);

// Refuses, before anything runs, outputs that would overwrite each other or a recording:
// two recordings writing one file, an output without {name} where there are several
// recordings or named "-" in a run over many, a `table` over an output or a recording, a
// table in a folder that does not exist, a recording named ".." ("...cpt"), which would lead
// a pattern out of its folder, and an output named "-" beside a table on the standard output,
// which the table has to itself. A run over one recording
// given by itself (not `overMany`) keeps its output names as they stand. Empty when all is well.
std::string CheckOutputNames(const RunOptions& options, const std::vector<Recording>& recordings,
                             bool overMany, const std::optional<std::string>& table);

} // namespace korvelin
