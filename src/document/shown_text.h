// Texts from outside (file names above all) made safe to show: on a terminal, where a
// control character would be obeyed rather than shown, and in a UTF-8 table, which a byte
// that is no UTF-8 would make invalid.
#pragma once

#include <string>
#include <string_view>

namespace korvelin {

// `text` with every byte that does not belong to valid UTF-8 written as \xHH (upper-case hex),
// so that the result is valid UTF-8 and says which bytes were there.
std::string ValidUtf8(std::string_view text);

// ValidUtf8(text) with the control characters written as escapes as well: NUL as \0, the
// others of U+0000 to U+001F, U+007F and U+0080 to U+009F as \xHH of their code. A name
// then cannot move the cursor, clear the screen or send a terminal an escape sequence.
std::string WithoutControls(std::string_view text);

// A text as a table cell holds it, which reads back byte for byte: ValidUtf8(text) with each
// byte of a control character (NUL and the C1 ones too) and each backslash written as \xHH
// as well. Every backslash of the cell then begins an escape, and each escape stands for one
// byte of the text, so TableCellBytes gives the text back.
std::string TableCellText(std::string_view text);

// The bytes that TableCellText made `cell` from: each \xHH (upper-case hex) is its byte; a
// backslash that begins no such escape is itself, as a cell written before the backslash was
// escaped holds it.
std::string TableCellBytes(std::string_view cell);

// The number of bytes of the UTF-8 sequence at the start of `text`: 1 to 4, or 0 when it
// starts with no valid sequence (including an empty text).
std::size_t Utf8SequenceLength(std::string_view text);

} // namespace korvelin
