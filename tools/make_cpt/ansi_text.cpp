// UTF-8 to Windows ANSI (cp1252) for the header texts given on the command line.
#include <array>
#include <cstdint>

#include "make_cpt.h"

namespace korvelin::makecpt {
namespace {

// The characters of bytes 0x80 to 0x9F; 0 where the code page has none.
constexpr std::array<char32_t, 32> High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool ToAnsi(char32_t c, char& byte) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        byte = static_cast<char>(c);
        return true;
    }
    for (std::size_t i = 0; i < High.size(); ++i) {
        if (High[i] != 0 && High[i] == c) {
            byte = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

// Decodes one UTF-8 character at `at`, advancing it; false on a malformed sequence.
bool NextCharacter(std::string_view s, std::size_t& at, char32_t& c) {
    const auto lead = static_cast<std::uint8_t>(s[at++]);
    int more = 0;
    if (lead < 0x80) {
        c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        c = lead & 0x1Fu;
        more = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        c = lead & 0x0Fu;
        more = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        c = lead & 0x07u;
        more = 3;
    } else {
        return false;
    }
    for (int i = 0; i < more; ++i) {
        if (at >= s.size() || (static_cast<std::uint8_t>(s[at]) & 0xC0) != 0x80) {
            return false;
        }
        c = (c << 6) | (static_cast<std::uint8_t>(s[at++]) & 0x3Fu);
    }
    constexpr char32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
    return c >= Smallest[more] && c <= 0x10FFFF;
}

} // namespace

bool Utf8ToAnsi(std::string_view utf8, std::string& ansi) {
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t c = 0;
        char byte = 0;
        if (!NextCharacter(utf8, at, c) || !ToAnsi(c, byte)) {
            return false;
        }
        out += byte;
    }
    ansi = std::move(out);
    return true;
}

} // namespace korvelin::makecpt
