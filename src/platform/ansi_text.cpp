// Conversions between the program's single-byte Windows ANSI texts (cp1252) and QString.
#include "platform/ansi_text.h"

#include <array>

namespace korvelin {
namespace {

// The characters of bytes 0x80 to 0x9F. The five bytes that cp1252 leaves unassigned keep the
// control character of the same number, so that every byte survives a round trip.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char ByteFor(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<char>(c);
    }
    for (std::size_t i = 0; i < HighControls.size(); ++i) {
        if (HighControls[i] == c) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

} // namespace

QString FromAnsi(std::string_view cp1252) {
    QString text;
    text.reserve(static_cast<qsizetype>(cp1252.size()));
    for (const char ch : cp1252) {
        const auto byte = static_cast<unsigned char>(ch);
        const char16_t c = (byte >= 0x80 && byte < 0xA0) ? HighControls[byte - 0x80] : byte;
        text.append(QChar(c));
    }
    return text;
}

std::string ToAnsi(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // one character outside the basic plane: one '?'
            bytes.push_back('?');
            continue;
        }
        bytes.push_back(c.isSurrogate() ? '?' : ByteFor(c.unicode()));
    }
    return bytes;
}

} // namespace korvelin
