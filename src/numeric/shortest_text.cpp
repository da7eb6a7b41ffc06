// ShortestText: the fewest significant digits that round back to the same Real.
#include "numeric/shortest_text.h"

#include <charconv>
#include <system_error>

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

std::string ShortestText(Real value) {
    const double exact = static_cast<double>(value.value());
    for (int digits = 1; digits < MostDigits; ++digits) {
        std::string text = GeneralText(exact, digits);
        if (ReadsBackAs(text, value)) {
            return text;
        }
    }
    return GeneralText(exact, MostDigits);
}

} // namespace korvelin
