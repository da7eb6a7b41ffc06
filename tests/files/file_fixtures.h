// Helpers of the file tests: whole-file reads and writes, and the
// shipped recordings with their exports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "support/temp_dir.h"

namespace korvelin::testing {

namespace fs = std::filesystem;

inline std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

inline std::string ReadText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

inline void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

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
