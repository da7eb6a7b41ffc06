// An NWB file as a run reads it: its bytes read once, and from those very bytes its hash and
// its current-clamp series, which the HDF5 library reads once. Every sweep of the file in a
// run over many is made from one such reading, so that each row's samples are those of the
// bytes its hash names, however the file is replaced meanwhile.
#pragma once

#include <cstddef>
#include <string>

#include "files/nwb/nwb_reader.h"

namespace korvelin {

class NwbReading {
public:
    // A file of more than `largest` bytes is refused, with the hash of all its bytes.
    void Read(const std::string& path, std::size_t largest = MaxNwbFileSize);

    // Empty when the file was read as an NWB file; otherwise the failure of each of its sweeps,
    // beginning with the file's name.
    const std::string& Error() const { return error_; }
    // Empty when the file could not be read.
    const std::string& Sha256() const { return sha256_; }
    const NwbContents& Contents() const { return contents_; }

private:
    std::string error_;
    std::string sha256_;
    NwbContents contents_;
};

} // namespace korvelin
