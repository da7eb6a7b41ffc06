// Reading an NWB file once for all the sweeps of a run: its bytes, their hash, its series.
#include "run/nwb_reading.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "files/cpt/experiment_file.h"
#include "run/provenance.h"

namespace korvelin {

void NwbReading::Read(const std::string& path, std::size_t largest) {
    std::vector<std::uint8_t> image;
    std::string error;
    if (ReadRegularFileImage(path, largest + 1, image, error) != ReadResult::Ok) {
        error_ = error == NotRegularFileReason ? path + " is not a regular file"
                                               : CannotOpenFileMessage(path) + " " + error;
        return;
    }
    const std::string name = std::filesystem::path(path).filename().string();
    if (image.size() > largest) {
        // Only its beginning was read: the hash is of the whole file, read again for it.
        std::string unread;
        FileSha256(path, sha256_, unread);
        error_ = name + " is larger than the " + std::to_string(largest >> 30) +
                 " GiB that are read of an NWB file";
        return;
    }
    sha256_ = Sha256Hex(std::span<const unsigned char>(image));
    if (!ReadNwbImage(image, contents_, error)) {
        error_ = name + " " + error;
    }
}

} // namespace korvelin
