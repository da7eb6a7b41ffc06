// korvelin-make-cpt: number cells, with their decimal comma and their unit's exponent.
#include "number_cell.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "document/shown_text.h"
#include "units/units.h"

namespace korvelin::makecpt {
namespace {

std::string WithDecimalPoint(std::string_view cell) {
    std::string s(cell);
    if (std::count(s.begin(), s.end(), ',') == 1 && s.find('.') == std::string::npos) {
        std::replace(s.begin(), s.end(), ',', '.');
    }
    return s;
}

std::string Lower(std::string_view s) {
    std::string t(s);
    std::transform(t.begin(), t.end(), t.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return t;
}

// NaN and infinities as programs write them: "NaN", "-inf", "Infinity", "1.#INF", "-1.#IND".
bool IsNonFinite(std::string_view cell) {
    std::string t = Lower(cell);
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        t.erase(0, 1);
    }
    return t.starts_with("nan") || t.starts_with("inf") || t.find("#inf") != std::string::npos ||
           t.find("#ind") != std::string::npos || t.find("#nan") != std::string::npos ||
           t.find("#qnan") != std::string::npos;
}

// The text with its decimal exponent raised by `exponent`: "-50.2", -3 gives "-50.2e-3".
std::string Shifted(const std::string& text, int exponent) {
    if (exponent == 0) {
        return text;
    }
    const std::size_t e = text.find_first_of("eE");
    if (e == std::string::npos) {
        return text + "e" + std::to_string(exponent);
    }
    const char* digits = text.data() + e + 1;
    const char* end = text.data() + text.size();
    if (digits < end && *digits == '+') {
        ++digits;
    }
    long written = 0;
    const auto [stop, ec] = std::from_chars(digits, end, written);
    if (ec != std::errc() || stop != end || written < -100000 || written > 100000) {
        return text; // beyond any Real anyway, or not a number: ReadNumber refuses it
    }
    return text.substr(0, e) + "e" + std::to_string(written + exponent);
}

// The cell as a message shows it: control characters (a NUL as \0) and bytes that are no
// UTF-8 written as escapes.
std::string Quoted(std::string_view cell) {
    constexpr std::size_t Longest = 40;
    if (cell.size() > Longest) {
        return "\"" + WithoutControls(cell.substr(0, Longest)) + "...\"";
    }
    return "\"" + WithoutControls(cell) + "\"";
}

// Whether the digits before the exponent are all zeros: "0.000", "-0e5".
bool IsZeroText(std::string_view text) {
    const std::string_view mantissa = text.substr(0, text.find_first_of("eE"));
    return mantissa.find_first_of("123456789") == std::string_view::npos;
}

} // namespace

bool LooksLikeNumber(std::string_view cell) {
    return !cell.empty() &&
           (IsNonFinite(cell) || NumberSyntaxExponent(WithDecimalPoint(cell)).has_value());
}

bool ReadNumberCell(std::string_view cell, int exponent, Real& value, std::string& why) {
    if (cell.empty()) {
        why = "the cell is empty";
        return false;
    }
    if (IsNonFinite(cell)) {
        why = Quoted(cell) + " is not a finite number";
        return false;
    }
    const std::string text = WithDecimalPoint(cell);
    if (Real read; ReadNumber(Shifted(text, exponent), read)) {
        // Below the smallest number the file holds a value becomes 0, which nobody wrote.
        if (Extended(read) == 0 && !IsZeroText(text)) {
            why = Quoted(cell) + " is too small for the file's numbers: it would become 0";
            return false;
        }
        value = read;
        return true;
    }
    why = Quoted(cell) + (NumberSyntaxExponent(text) ? " is beyond the range of the file's numbers"
                                                     : " is not a number");
    return false;
}

} // namespace korvelin::makecpt
