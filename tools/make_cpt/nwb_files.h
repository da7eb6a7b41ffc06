// korvelin-make-cpt and NWB files: an .nwb input read as its current-clamp series, and the
// recordings of any input written as one NWB file for -o OUT.nwb.
#pragma once

#include <cstdint>
#include <string>

#include "convert.h"

namespace korvelin::makecpt {

// The chosen series (--sweep N: the N-th in sweep-number order; all: every one) of the NWB
// file options.Input, each as an experiment data file; --current replaces the file's own.
bool ConvertNwb(const Options& options, Conversion& conversion, std::string& error);

// An experiment data file as it stands, for -o OUT.nwb: it becomes the file's one series.
bool ConvertExperimentFile(const Options& options, Conversion& conversion, std::string& error);

// The refusal of an NWB file options.Output of at least `bytes` bytes, when that is more than
// is read of an NWB file; empty otherwise. Checked on the samples' values before they are read
// too, so that sweeps too many for one file cost no memory.
std::string NwbTooLarge(const Options& options, std::uint64_t bytes);

// Makes the recordings of `conversion` into the one NWB file options.Output, one series per
// recording on one electrode (named after the channel of an ABF input), numbered by their
// sweeps. --split is refused: an NWB series holds a whole sweep.
bool ConversionToNwb(const Options& options, Conversion& conversion, std::string& error);

} // namespace korvelin::makecpt
