// Quantity texts: the unit tables, the axis range parsers, the current and resistance
// parsers, and values written in an axis's display unit.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "numeric/fixed_text.h"
#include "numeric/real.h"

namespace korvelin {

struct UnitEntry {
    std::string_view Name;
    Real Factor; // size of the unit in base units
};

using UnitTable = std::span<const UnitEntry>;

// The five tables, in their order (the search runs from the last entry to the first).
UnitTable TimeUnits();
UnitTable PotentialUnits();
UnitTable ConductanceUnits();
UnitTable CurrentUnits();
UnitTable ResistanceUnits();

// The parsed range of one axis, in base units, with its display unit.
struct AxisRange {
    Real Min;
    Real Max;
    std::uint8_t Decimals = 0; // 0 to 4
    Real UnitFactor;
    FixedText<11> UnitName; // at most 10 characters
};

// A pair of range texts, minimum first; each at most 20 characters.
struct RangeTexts {
    FixedText<21> Min;
    FixedText<21> Max;
    friend bool operator==(const RangeTexts&, const RangeTexts&) = default;
};

// Each parser returns true when the texts are valid and writes its output only then.
bool ParseRange(std::string_view minText, std::string_view maxText, UnitTable table,
                AxisRange& range);
bool ParseTimeRange(const RangeTexts& texts, AxisRange& range);
bool ParsePotentialRange(const RangeTexts& texts, AxisRange& range);
bool ParseConductanceRange(const RangeTexts& texts, AxisRange& range);
bool ParseCurrent(std::string_view text, Real& amperes);
bool ParseTime(std::string_view text, Real& seconds);    // needs a unit: "1.15 s", "1150 ms"
bool ParseResistance(std::string_view text, Real& ohms); // refuses negative values

// Whether `text` has the number syntax of quantity texts below, whatever its exponent: the
// exponent's magnitude (at most 100000, 0 without one), or nothing for another text.
std::optional<long> NumberSyntaxExponent(std::string_view text);

// Reads the number syntax of quantity texts (sign, digits with one optional point, optional
// exponent strictly between -4999 and 4999, nothing after) from a text without spaces.
// The value is evaluated in Extended and stored as a Real: too small a value becomes 0,
// one beyond the range of Real fails.
bool ReadNumber(std::string_view text, Real& value);

// The value in the axis's display unit with the axis's decimals: "12.5".
std::string AxisValueText(Extended value, const AxisRange& axis);
// The same with other decimals (the export writes the time with one decimal more).
std::string AxisValueText(Extended value, const AxisRange& axis, int decimals);
// The quantity form: number text, one space, unit name: "12.5 mV".
std::string AxisQuantityText(Extended value, const AxisRange& axis);

} // namespace korvelin
