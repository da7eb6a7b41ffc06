// Conversions between the program's single-byte Windows ANSI texts (cp1252) and QString.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace korvelin {

QString FromAnsi(std::string_view cp1252);
// Characters that cp1252 cannot hold become '?', one for each character.
std::string ToAnsi(const QString& text);

} // namespace korvelin
