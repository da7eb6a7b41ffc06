// Helpers of the file tests: the shipped recordings with their exports; whole-file reads and
// writes come from the fixture kit.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/kit.h"

namespace korvelin::testing {

namespace fs = std::filesystem;

inline fs::path VectorPath(const std::string& name) {
    return fs::path(KORVELIN_FIXTURES) / "vectors" / name;
}

// Names of the recordings that come with an export of the same name.
inline std::vector<std::string> VectorNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(KORVELIN_FIXTURES) / "vectors")) {
        if (entry.path().extension() == ".cpt") {
            names.push_back(entry.path().stem().string());
        }
    }
    return names;
}

} // namespace korvelin::testing
