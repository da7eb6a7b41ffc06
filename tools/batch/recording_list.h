// The recordings of a korvelin-batch run over many: the paths given, the folders searched for
// recordings, and each recording's own output names made from the patterns of the options.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "batch_options.h"

namespace korvelin::batch {

// What the outputs' patterns are filled with.
inline constexpr std::string_view NamePlaceholder = "{name}";

// True when the paths name more than one recording or any folder: the run then takes output
// patterns and gives every recording a row, whatever the number found.
bool IsRunOverMany(const std::vector<std::string>& paths);

// Every recording the paths name, in their order: a path that is not a folder stands for
// itself (read or refused by its own run); a folder gives every file below it whose name ends
// in ".cpt" in any case, in sorted path order. A link to a folder is searched only with
// `followLinks`, and each folder once. A folder that cannot be searched stands in its
// place among them, with its error in `unreadable`. False with `error` when no recording is
// found.
bool FindRecordings(const std::vector<std::string>& paths, bool followLinks,
                    std::vector<std::string>& recordings,
                    std::map<std::string, std::string>& unreadable, std::string& error);

// `pattern` with every {name} replaced by the recording's file name without its extension.
std::string OutputName(std::string_view pattern, std::string_view recording);

// The options of one recording's run: `options` with its data file and its output names.
BatchOptions OptionsFor(const BatchOptions& options, const std::string& recording);

// Refuses, before anything runs, outputs that would overwrite each other or a recording:
// two recordings writing one file, an output without {name} where there are several
// recordings or named "-" in a run over many, a table over an output or a recording, and a
// table in a folder that does not exist. A run over one recording
// given by itself (not `overMany`) keeps its output names as they stand. Empty when all is well.
std::string CheckOutputNames(const BatchOptions& options,
                             const std::vector<std::string>& recordings, bool overMany);

} // namespace korvelin::batch
