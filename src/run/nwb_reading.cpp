// Reading an NWB file once for all the sweeps of a run: its bytes, their hash, its series.
#include "run/nwb_reading.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "files/cpt/experiment_file.h"
#include "run/provenance.h"

namespace korvelin {

void NwbReading::Read(const std::string& path) {
    std::vector<std::uint8_t> image;
    std::string error;
    if (ReadRegularFileImage(path, MaxNwbFileSize + 1, image, error) != ReadResult::Ok) {
        error_ = error == NotRegularFileReason ? path + " is not a regular file"
                                               : CannotOpenFileMessage(path) + " " + error;
        return;
    }
    sha256_ = Sha256Hex(std::span<const unsigned char>(image));
    const std::string name = std::filesystem::path(path).filename().string();
    if (image.size() > MaxNwbFileSize) {
        error_ = name + " is larger than the " + std::to_string(MaxNwbFileSize >> 30) +
                 " GiB that are read of an NWB file";
    } else if (!ReadNwbImage(image, contents_, error)) {
        error_ = name + " " + error;
    }
}

} // namespace korvelin
