// Colour: a 32-bit RGB value, red in the low byte, then green, then blue, high byte 0.
#pragma once

#include <cstdint>

namespace korvelin {

using Colour = std::uint32_t;

constexpr Colour Rgb(unsigned r, unsigned g, unsigned b) {
    return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}
constexpr unsigned RedOf(Colour c) {
    return c & 0xFFu;
}
constexpr unsigned GreenOf(Colour c) {
    return (c >> 8) & 0xFFu;
}
constexpr unsigned BlueOf(Colour c) {
    return (c >> 16) & 0xFFu;
}

} // namespace korvelin
