// Windows ANSI (cp1252): the table of bytes 0x80 to 0x9F and the UTF-8 conversions.
#include "document/windows_ansi.h"

#include <array>
#include <cstdint>

namespace korvelin {
namespace {

// Converts between single-byte text and UTF-8, passing through a code point for each character.
// This table covers bytes 0x80 to 0x9F, indexed by the byte minus 0x80, so the order of its
// entries matters; other bytes equal their code point. Both directions use the same table, read by
// index one way and searched by value the other, which keeps them consistent.
constexpr std::array<char32_t, 32> HighCharacters = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are the longest form written here. That is enough for AnsiCharacter, whose largest
// result is 0x2122.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 character at `at`, advancing it; false on a malformed sequence.
bool NextCharacter(std::string_view s, std::size_t& at, char32_t& c) {
    // The caller must pass `at` inside the text, since the lead byte is read unchecked.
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
    // Indexed by the number of continuation bytes, this refuses overlong forms: C1 81 gives 0x41,
    // below 0x80. Surrogates pass here, but AnsiByte then finds no byte for them.
    constexpr char32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
    return c >= Smallest[more] && c <= 0x10FFFF;
}

} // namespace

char32_t AnsiCharacter(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? HighCharacters[byte - 0x80] : byte;
}

std::optional<unsigned char> AnsiByte(char32_t c) {
    // Codes 0x80 to 0x9F must go through the table: U+0081 is found there, U+0080 is not and gives
    // no byte.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<unsigned char>(c);
    }
    for (std::size_t i = 0; i < HighCharacters.size(); ++i) {
        if (HighCharacters[i] == c) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return std::nullopt;
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string text;
    text.reserve(ansi.size() + 8);
    for (const char ch : ansi) {
        AppendUtf8(text, AnsiCharacter(static_cast<unsigned char>(ch)));
    }
    return text;
}

bool Utf8ToAnsi(std::string_view utf8, std::string& ansi) {
    // Building the result in a local leaves `ansi` untouched when a later character fails.
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t c = 0;
        if (!NextCharacter(utf8, at, c)) {
            return false;
        }
        const std::optional<unsigned char> byte = AnsiByte(c);
        if (!byte) {
            return false;
        }
        out += static_cast<char>(*byte);
    }
    ansi = std::move(out);
    return true;
}

} // namespace korvelin
