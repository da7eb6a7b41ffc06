// korvelin-make-cpt: makes an experiment data file from columns of time and potential, so
// that recordings can be prepared for the program and its tests without a measurement
// system. Header texts come from the command line in UTF-8 and are stored as Windows ANSI.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "document/experiment_header.h"
#include "document/sample.h"

namespace korvelin::makecpt {

struct Options {
    ExperimentHeader Header = ExperimentHeader::Defaults();
    std::string Output;
    std::string Input = "-"; // "-" reads standard input
    bool Help = false;
};

std::string Usage();

// Reads the command line (without the program name). On failure `error` says what was wrong.
bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error);

// One sample per line: time in seconds and potential in volts, separated by spaces, tabs, a
// comma or a semicolon. Blank lines and lines starting with # are skipped.
bool ReadColumns(std::istream& in, std::vector<Sample>& samples, std::string& error);

} // namespace korvelin::makecpt
