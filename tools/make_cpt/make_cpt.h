// korvelin-make-cpt: makes experiment data files from columns of time and potential, as our
// own tests write them or other acquisition programs export them. Header texts come from the
// command line in UTF-8 and are stored as Windows ANSI.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "document/experiment_header.h"
#include "files/abf/abf_recording.h"
#include "recording.h"

namespace korvelin::makecpt {

struct Options {
    ExperimentHeader Header = ExperimentHeader::Defaults();
    std::string Output;
    std::string Input = "-"; // "-" reads standard input
    bool Help = false;
    bool Version = false;
    // The ranges and the period that the command line gives; the others follow the data.
    bool TimeRangeGiven = false;
    bool PotentialRangeGiven = false;
    bool PeriodGiven = false;
    bool CurrentGiven = false;
    ColumnSetup Columns;
    bool Split = false; // writes NAME-01.cpt, NAME-02.cpt ... instead of refusing long input
    std::array<bool, ExperimentHeader::LineCount> LinesGiven{}; // by --date, --line ...
    // Of an ABF file: the channel (empty: the first in a unit of potential) and the sweeps;
    // of a multi-sweep ATF the sweeps too.
    std::string Channel;
    AbfSweepChoice Sweep;
    bool SweepGiven = false;
};

std::string Usage();

// Reads the command line (without the program name). On failure `error` says what was wrong.
bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error);

} // namespace korvelin::makecpt
