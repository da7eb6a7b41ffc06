// ShortestText: the fewest significant digits that round back to the same Real.
#include "numeric/shortest_text.h"

#include <charconv>
#include <system_error>
#include <utility>

namespace korvelin {
namespace {

// A Real's significand has 40 bits, so 13 significant digits always suffice; 17 more than
// covers the double that holds it exactly.
constexpr int MostDigits = 17;

std::string GeneralText(double value, int digits) {
    char buffer[40];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return std::string(buffer, result.ptr);
}

bool ReadsBackAs(const std::string& text, Real value) {
    double parsed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (result.ec != std::errc()) {
        return false;
    }
    const std::optional<Real> stored = Real::FromExtended(parsed);
    return stored && *stored == value;
}

} // namespace

// The fewest significant digits that read back; then, of the texts with as many digits or
// more, the shortest, since "%g" writes 50 with one digit as "5e+01" and with two as "50".
std::string ShortestText(Real value) {
    const double exact = static_cast<double>(value.value());
    int digits = 1;
    while (digits < MostDigits && !ReadsBackAs(GeneralText(exact, digits), value)) {
        ++digits;
    }
    std::string shortest = GeneralText(exact, digits);
    for (int more = digits + 1; more <= MostDigits; ++more) {
        if (std::string text = GeneralText(exact, more); text.size() < shortest.size()) {
            shortest = std::move(text);
        }
    }
    return shortest;
}

} // namespace korvelin
