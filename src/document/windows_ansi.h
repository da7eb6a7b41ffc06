// Windows ANSI (cp1252): the single-byte character set of every text the program stores and
// shows, and its conversions to and from Unicode and UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvelin {

// The character of one byte. The five bytes that cp1252 leaves unassigned (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) stand for the control character of the same number, so every byte survives a
// round trip.
char32_t AnsiCharacter(unsigned char byte);
// The byte of a character, when the code page holds it.
std::optional<unsigned char> AnsiByte(char32_t character);

std::string AnsiToUtf8(std::string_view ansi);
// False, leaving `ansi` alone, for malformed UTF-8 or a character the code page lacks.
bool Utf8ToAnsi(std::string_view utf8, std::string& ansi);

} // namespace korvelin
