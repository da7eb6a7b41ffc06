// Texts from outside made safe to show on a terminal and in a UTF-8 table.
#include "document/shown_text.h"

#include <optional>

namespace korvelin {
namespace {

// Walks a text one UTF-8 sequence at a time and writes as \xHH whatever may not appear as it is.
// Rewritten drives the walk: Utf8SequenceLength measures the next sequence, a byte that starts no
// valid one is escaped there, and the rest goes to the two callbacks of ValidUtf8, WithoutControls
// or TableCellText. Those three differ only in their callbacks. TableCellBytes goes the other way,
// and relies on AppendHex writing exactly two upper-case digits.
void AppendHex(unsigned value, std::string& out) {
    constexpr char Digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += Digits[(value >> 4) & 0xF];
    out += Digits[value & 0xF];
}

// Expects a sequence that has already been validated, so the second byte is known to be at least
// 0x80 and only the upper bound is tested.
bool IsC1Control(std::string_view sequence) {
    // U+0080 to U+009F: C2 80 to C2 9F.
    return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
           static_cast<unsigned char>(sequence[1]) < 0xA0;
}

// Lower-case digits are refused because AppendHex never writes them: "\x9b" stays four ordinary
// characters.
std::optional<unsigned> HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<unsigned>(c - 'A' + 10);
    }
    return std::nullopt;
}

// The byte that the \xHH at the start of `text` stands for, when it starts with one.
std::optional<unsigned> EscapedByte(std::string_view text) {
    if (text.size() < 4 || text[0] != '\\' || text[1] != 'x') {
        return std::nullopt;
    }
    const std::optional<unsigned> high = HexDigit(text[2]);
    const std::optional<unsigned> low = HexDigit(text[3]);
    if (!high || !low) {
        return std::nullopt;
    }
    // For "\x9B" this is 9 * 16 + 11 = 155.
    return (*high << 4) | *low;
}

bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Each sequence is checked for the shortest form, for surrogates and for the end of Unicode.
std::size_t CheckedLength(std::string_view text, std::size_t length, unsigned first,
                          unsigned minimum) {
    if (text.size() < length) {
        return 0;
    }
    unsigned code = first;
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!Continuation(c)) {
            return 0;
        }
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC.
        code = (code << 6) | (c & 0x3Fu);
    }
    // Examples refused here: C0 80 gives 0, below the minimum 0x80; ED A0 80 gives the surrogate
    // 0xD800; F4 90 80 80 gives 0x110000.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

template <typename Single, typename Sequence>
std::string Rewritten(std::string_view text, Single single, Sequence sequence) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text.substr(i));
        if (length == 0) {
            AppendHex(static_cast<unsigned char>(text[i]), out);
            // Only one byte is skipped, so the next is judged afresh: E2 82 41 becomes
            // "\xE2\x82A", and the valid A is not lost.
            ++i;
        } else if (length == 1) {
            single(static_cast<unsigned char>(text[i]), out);
            ++i;
        } else {
            sequence(text.substr(i, length), out);
            i += length;
        }
    }
    return out;
}

} // namespace

std::size_t Utf8SequenceLength(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto c = static_cast<unsigned char>(text[0]);
    if (c < 0x80) {
        return 1;
    }
    // The leading bits choose the length, and the last argument is the smallest code that needs
    // that many bytes.
    if ((c & 0xE0) == 0xC0) {
        return CheckedLength(text, 2, c & 0x1Fu, 0x80);
    }
    if ((c & 0xF0) == 0xE0) {
        return CheckedLength(text, 3, c & 0x0Fu, 0x800);
    }
    if ((c & 0xF8) == 0xF0) {
        return CheckedLength(text, 4, c & 0x07u, 0x10000);
    }
    // Stray continuation bytes (0x80 to 0xBF) and 0xF8 to 0xFF end here.
    return 0;
}

// A backslash already in the text passes unchanged, so an escape in the result cannot be told from
// the same characters in the input.
std::string ValidUtf8(std::string_view text) {
    return Rewritten(
        text, [](unsigned char c, std::string& out) { out += static_cast<char>(c); },
        [](std::string_view sequence, std::string& out) { out += sequence; });
}

std::string WithoutControls(std::string_view text) {
    return Rewritten(
        text,
        [](unsigned char c, std::string& out) {
            if (c == 0) {
                out += "\\0";
            } else if (c < 0x20 || c == 0x7F) {
                AppendHex(c, out);
            } else {
                out += static_cast<char>(c);
            }
        },
        [](std::string_view sequence, std::string& out) {
            if (IsC1Control(sequence)) {
                // For C2 80 to C2 9F the second byte equals the code, so U+009B becomes the single
                // escape \x9B.
                AppendHex(static_cast<unsigned char>(sequence[1]), out);
            } else {
                out += sequence;
            }
        });
}

std::string TableCellText(std::string_view text) {
    return Rewritten(
        text,
        [](unsigned char c, std::string& out) {
            // NUL becomes \x00 here, not \0, because TableCellBytes decodes only the \xHH form.
            if (c < 0x20 || c == 0x7F || c == '\\') {
                AppendHex(c, out);
            } else {
                out += static_cast<char>(c);
            }
        },
        [](std::string_view sequence, std::string& out) {
            if (IsC1Control(sequence)) {
                // Both bytes are escaped, U+009B as \xC2\x9B, since each escape is read back as
                // one byte.
                for (const char c : sequence) {
                    AppendHex(static_cast<unsigned char>(c), out);
                }
            } else {
                out += sequence;
            }
        });
}

std::string TableCellBytes(std::string_view cell) {
    std::string bytes;
    bytes.reserve(cell.size());
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (const std::optional<unsigned> byte = EscapedByte(cell.substr(i))) {
            bytes += static_cast<char>(*byte);
            // With the loop's own step this passes all four characters, so a decoded backslash is
            // never taken as the start of another escape.
            i += 3;
        } else {
            bytes += cell[i];
        }
    }
    return bytes;
}

} // namespace korvelin
