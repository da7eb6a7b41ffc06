// The input of the slope kernel's fuzz target: one byte for half the window (0 to 31), then
// the samples as a time and a potential of six bytes each, the Real layout of the data file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/sample.h"

namespace korvelin::fuzz {

inline constexpr std::size_t SlopeSampleBytes = 12;

struct SlopeKernelInput {
    int Half = 0;
    std::vector<Sample> Samples;
};

inline SlopeKernelInput ReadSlopeKernelInput(std::span<const std::uint8_t> bytes) {
    SlopeKernelInput in;
    if (bytes.empty()) {
        return in;
    }
    in.Half = bytes[0] % 32;
    for (std::size_t at = 1; at + SlopeSampleBytes <= bytes.size(); at += SlopeSampleBytes) {
        in.Samples.push_back(
            Sample{Real::FromBytes(&bytes[at]), Real::FromBytes(&bytes[at + 6]), Real()});
    }
    return in;
}

inline std::string JoinSlopeKernelInput(int half, std::span<const Sample> samples) {
    std::string bytes(1, static_cast<char>(half));
    for (const Sample& s : samples) {
        std::uint8_t record[SlopeSampleBytes];
        s.Time.ToBytes(record);
        s.Potential.ToBytes(record + 6);
        bytes.append(reinterpret_cast<const char*>(record), SlopeSampleBytes);
    }
    return bytes;
}

} // namespace korvelin::fuzz
