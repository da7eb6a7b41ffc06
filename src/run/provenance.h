// What a row of results came from: the recording's bytes and the settings record by their
// SHA-256, the program's version and the options that reproduce the row. A row that names
// all four can be computed again and compared (recompute.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "document/settings_file.h"
#include "document/version_text.h" // KorvelinVersion

namespace korvelin {

// SHA-256 of `bytes` as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::span<const unsigned char> bytes);
std::string Sha256Hex(std::string_view bytes);
std::string Sha256Hex(const SettingsImage& record);

// SHA-256 of the bytes that `feed` hands, piece by piece, to the function it is given; empty
// when `feed` returns false or the digest cannot be made.
using Sha256Pieces = std::function<bool(std::span<const std::uint8_t>)>;
std::string Sha256Hex(const std::function<bool(const Sha256Pieces&)>& feed);

// SHA-256 of the whole file at `path`, as sha256sum gives it. On failure returns false with
// the system's reason in `error`.
bool FileSha256(const std::filesystem::path& path, std::string& hex, std::string& error);

struct Provenance {
    std::string RecordingSha256; // empty when the recording cannot be read
    std::string SettingsSha256;  // empty when the settings the run starts from cannot be read
    std::string Version;
    std::string Options; // the reproducing options, quoted for a POSIX shell
};

} // namespace korvelin
