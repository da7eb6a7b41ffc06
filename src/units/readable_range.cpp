// Rounding a recording's extent outward to readable range texts.
#include "units/readable_range.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace korvelin {
namespace {

// Turns the two extremes of a recording into a pair of axis range texts. ReadableRange picks a
// display unit from the larger magnitude, divides both ends by it and lets RoundOutward express
// them as whole counts of one step 10^K, which DecimalText or ExponentText writes out. Only the
// upper text carries the unit, because ParseRange applies it to a lower text without one. The
// finished pair must pass ParseRange before it is returned. StepText and RoundedStep are separate
// helpers that shorten a time step.
struct DisplayUnit {
    std::string_view Name;
    int Exponent; // the unit is 10^Exponent of the base unit
};

// Display units from the largest down; their names are those of the axis unit tables.
constexpr std::array<DisplayUnit, 4> TimeDisplayUnits = {
    {{"s", 0}, {"ms", -3}, {"us", -6}, {"ns", -9}}};
constexpr std::array<DisplayUnit, 3> PotentialDisplayUnits = {{{"V", 0}, {"mV", -3}, {"uV", -6}}};

// Guards the rounding against the last bits of a quotient: -0.06 V / 0.001 may come out as
// -60.0000000001 mV, which must still round to -60.
constexpr Extended Slack = 1e-9L;

// The power of ten a positive magnitude starts with: 502 gives 2, 0.05 gives -2. Zero must not
// come here, since its logarithm is minus infinity and has no int value.
int Decade(Extended magnitude) {
    return static_cast<int>(std::floor(std::log10(magnitude) + Slack));
}

Extended PowerOfTen(int k) {
    return std::pow(10.0L, static_cast<Extended>(k));
}

// n x 10^k as a plain decimal text without trailing zeros after the point: 502, -1 is "50.2".
std::string DecimalText(long long n, int k) {
    const bool negative = n < 0;
    std::string digits = std::to_string(std::llabs(n));
    if (n == 0) {
        return "0";
    }
    if (k >= 0) {
        digits.append(static_cast<std::size_t>(k), '0');
    } else {
        const std::size_t decimals = static_cast<std::size_t>(-k);
        // Pads so that a digit stands before the point: 5 with k = -2 becomes "005" and then
        // "0.05".
        if (digits.size() <= decimals) {
            digits.insert(0, decimals - digits.size() + 1, '0');
        }
        digits.insert(digits.size() - decimals, ".");
        while (digits.back() == '0') {
            digits.pop_back();
        }
        if (digits.back() == '.') {
            digits.pop_back();
        }
    }
    return (negative ? "-" : "") + digits;
}

// The same in exponent form, for values far beyond any recording: "-5E30".
std::string ExponentText(long long n, int k) {
    if (n == 0) {
        return "0";
    }
    while (n != 0 && n % 10 == 0) {
        n /= 10;
        ++k;
    }
    return std::to_string(n) + "E" + std::to_string(k);
}

const DisplayUnit& DisplayUnitFor(Extended magnitude, std::span<const DisplayUnit> units) {
    for (const DisplayUnit& unit : units) {
        if (magnitude / PowerOfTen(unit.Exponent) >= 1 - Slack) {
            return unit;
        }
    }
    return units.back();
}

struct Steps {
    long long Low;
    long long High;
    int K; // the step is 10^K
};

// Starts at the decade of the extent and refines from there. For 0 to 9.47 the step 1 gives 10,
// which is refused, and the step 0.1 gives Low 0 and High 95, that is 9.5. At `finest` the result
// is taken as it is, which ends the loop: 0 to 999.7 gives 1000.
Steps RoundOutward(Extended low, Extended high) {
    const Extended magnitude = std::max(std::fabs(low), std::fabs(high));
    const int decade = Decade(magnitude);
    const int finest = decade - 2;
    const Extended extent = high > low ? high - low : magnitude;
    Steps s{0, 0, std::max(Decade(extent), finest)};
    for (;; --s.K) {
        const Extended step = PowerOfTen(s.K);
        s.Low = static_cast<long long>(std::floor(low / step + Slack));
        s.High = static_cast<long long>(std::ceil(high / step - Slack));
        // Happens when a constant value lies on a step: 5 becomes 4 to 6. ParseRange would refuse
        // equal ends.
        if (s.Low == s.High) {
            --s.Low;
            ++s.High;
        }
        const Extended top = static_cast<Extended>(std::max(std::llabs(s.Low), std::llabs(s.High)));
        if (s.K <= finest || top * step < PowerOfTen(decade + 1) * (1 - Slack)) {
            return s;
        }
    }
}

} // namespace

std::optional<RangeTexts> ReadableRange(Extended low, Extended high, Quantity quantity) {
    if (low > high) {
        std::swap(low, high);
    }
    const Extended magnitude = std::max(std::fabs(low), std::fabs(high));
    if (!(magnitude > 0) || !std::isfinite(magnitude)) {
        return std::nullopt;
    }
    const bool time = quantity == Quantity::Time;
    const DisplayUnit& unit =
        DisplayUnitFor(magnitude, time ? std::span<const DisplayUnit>(TimeDisplayUnits)
                                       : std::span<const DisplayUnit>(PotentialDisplayUnits));
    const Extended factor = PowerOfTen(unit.Exponent);
    const Steps s = RoundOutward(low / factor, high / factor);
    const std::string suffix = " " + std::string(unit.Name);
    std::string minText = DecimalText(s.Low, s.K);
    std::string maxText = DecimalText(s.High, s.K);
    // One text that is too long moves both to exponent form.
    if (std::max(minText.size(), maxText.size() + suffix.size()) > RangeTexts{}.Min.MaxLength) {
        minText = ExponentText(s.Low, s.K);
        maxText = ExponentText(s.High, s.K);
    }
    RangeTexts texts{FixedText<21>(minText), FixedText<21>(maxText + suffix)};
    AxisRange parsed;
    if (!ParseRange(texts.Min.View(), texts.Max.View(), time ? TimeUnits() : PotentialUnits(),
                    parsed)) {
        return std::nullopt;
    }
    return texts;
}

std::string StepText(Extended step) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6Lg", step);
    return text;
}

// Takes the value back from the short text; if that cannot be read as a number, the step is
// returned unrounded.
Extended RoundedStep(Extended step) {
    Real rounded;
    return ReadNumber(StepText(step), rounded) ? Extended(rounded) : step;
}

} // namespace korvelin
