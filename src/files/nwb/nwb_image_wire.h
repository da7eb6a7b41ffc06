// The bytes that carry NWB data between this program's own processes (a reading child, an
// image helper): counts, texts and numbers in the machine's byte order, since both ends are
// the same program, read back by a reader that refuses any count beyond the bytes left.
//
// An NwbRecordingFile goes as: the electrode's name; the count of sweeps, then per sweep its
// number, its ExperimentHeader (751 bytes) and its samples (a count, then time, potential and
// conductance of each as the 8 bytes of the double a Real holds, so that every value, -0
// included, comes back as it was); then 0, or 1 and the evaluation: its sweep, the
// conductance values, the row's column and cell pairs and the settings record. A field added
// to a sweep or the evaluation is one line in each of WriteSweep and ReadSweep (or the
// evaluation's pair) in the .cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/nwb/nwb_writer.h"

namespace korvelin {

class WireWriter {
public:
    void Add(const void* data, std::size_t size);
    void Count(std::uint64_t n) { Add(&n, sizeof n); }
    void Text(const std::string& text);
    void Numbers(std::span<const double> values);
    void Bytes(std::span<const std::uint8_t> bytes);
    const std::vector<std::uint8_t>& Written() const { return bytes_; }
    std::vector<std::uint8_t>& Written() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Reads what WireWriter wrote. Every call returns false once the bytes run short, and a count
// is checked against the bytes that are left before anything is allocated for it.
class WireReader {
public:
    explicit WireReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Take(void* out, std::size_t size);
    bool Count(std::uint64_t& n) { return Take(&n, sizeof n); }
    // A count of items of at least `itemSize` bytes each, that many of which are left.
    bool ItemCount(std::uint64_t& n, std::size_t itemSize);
    bool Text(std::string& text);
    bool Numbers(std::vector<double>& values);
    bool Bytes(std::vector<std::uint8_t>& bytes);
    std::span<const std::uint8_t> Rest() const { return bytes_.subspan(at_); }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    std::size_t Left() const { return bytes_.size() - at_; }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

void WriteNwbRecordingFile(WireWriter& w, const NwbRecordingFile& file);
// False for bytes that WriteNwbRecordingFile did not write; `file` is then unspecified.
bool ReadNwbRecordingFile(WireReader& r, NwbRecordingFile& file);

} // namespace korvelin
