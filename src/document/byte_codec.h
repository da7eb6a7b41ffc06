// Little-endian field readers and writers for the fixed byte layouts.
#pragma once

#include <bit>
#include <cstdint>

namespace korvelin::bytes {

// These functions build and split values byte by byte with shifts, so neither the host's byte
// order nor the pointer's alignment matters. No length is checked: the caller must provide the
// full field. The signed reader reinterprets the bits, so FE FF gives -2.
inline std::int16_t ReadI16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t ReadU32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}
inline std::int32_t ReadI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(ReadU32(p));
}
inline std::uint64_t ReadU64(const std::uint8_t* p) {
    return std::uint64_t{ReadU32(p)} | (std::uint64_t{ReadU32(p + 4)} << 32);
}
inline float ReadF32(const std::uint8_t* p) {
    return std::bit_cast<float>(ReadU32(p));
}
inline void WriteI16(std::uint8_t* p, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<std::uint8_t>(u & 0xFF);
    p[1] = static_cast<std::uint8_t>(u >> 8);
}
inline void WriteU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        // The cast keeps the low 8 bits: for 0x12345678, i = 1 writes 0x56.
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

} // namespace korvelin::bytes
