// Conversions between the program's single-byte Windows ANSI texts (cp1252) and QString.
#include "graphics/ansi_text.h"

#include <optional>

#include "document/windows_ansi.h"

namespace korvelin {

QString FromAnsi(std::string_view cp1252) {
    QString text;
    text.reserve(static_cast<qsizetype>(cp1252.size()));
    for (const char ch : cp1252) {
        // Every character of the code page lies in the basic plane.
        text.append(QChar(static_cast<char16_t>(AnsiCharacter(static_cast<unsigned char>(ch)))));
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
        const std::optional<unsigned char> byte =
            c.isSurrogate() ? std::nullopt : AnsiByte(c.unicode());
        bytes.push_back(byte ? static_cast<char>(*byte) : '?');
    }
    return bytes;
}

} // namespace korvelin
