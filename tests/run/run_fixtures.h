// Helpers of the run tests: the shipped test vectors and the options of one of them.
#pragma once

#include <filesystem>
#include <string>

#include "run/run_options.h"

namespace korvelin::testing {

inline std::filesystem::path Vector(const std::string& name) {
    return std::filesystem::path(KORVELIN_FIXTURES) / "vectors" / name;
}

// The dialogs' values and the mouse actions of the rise_mv vector, from the defaults: a
// Ctrl+click on sample 60, a click on 199 and a Shift+click on 106.
inline RunOptions RiseEvaluation(const std::string& dataFile = {}) {
    RunOptions options;
    options.NoSettings = true;
    options.Resistance = "10 G";
    options.ReferencePoints = "7";
    options.AnalyticalPoints = "7";
    options.Evaluate = "60";
    options.Average = TextPair{"199", "106"};
    options.DataFile = dataFile;
    return options;
}

} // namespace korvelin::testing
