// korvelin-make-cpt: inputs with several sweeps: an ABF recording (its sweeps and channels)
// and an ATF whose columns are "Trace #1", "Trace #2" ...; --sweep chooses among them.
#pragma once

#include <istream>
#include <string>

#include "convert.h"

namespace korvelin::makecpt {

// Makes the chosen sweep, or every sweep with --sweep all, of the ABF file options.Input into
// files in memory. On failure `error` is the whole message and `conversion` is left as it was.
bool ConvertAbf(const Options& options, Conversion& conversion, std::string& error);

// The same for the traces of an ATF read from `in`.
bool ConvertAtfSweeps(const Options& options, std::istream& in, Conversion& conversion,
                      std::string& error);

} // namespace korvelin::makecpt
