// Quantity texts: unit search, number syntax, range and single-value parsing, value texts.
#include "units/units.h"

#include <array>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>

#include <locale.h>

#include "numeric/number_text.h"

namespace korvelin {
namespace {

// Turns typed quantity texts such as "-60" or "12.5 mV" into values in base units, and writes
// values back in an axis's display unit. A text loses its spaces, one unit name is cut out of it,
// and what remains must pass the number syntax before it is converted and multiplied by the unit's
// factor. ParseRange and ParseSingle share these steps and write their output only after every
// check has passed. Table order matters, because the search runs backwards: "s" stands first so
// that "ms" or "ps" is tried before it.
const std::array<UnitEntry, 7> TimeTable = {{{"s", Real::Make(1)},
                                             {"min", Real::Make(60)},
                                             {"h", Real::Make(3600)},
                                             {"ms", Real::Make(0.001L)},
                                             {"us", Real::Make(0.000001L)},
                                             {"ns", Real::Make(1e-9L)},
                                             {"ps", Real::Make(1e-12L)}}};
// "V" occurs inside the other three names, so it has to stay first and be tried last. Otherwise
// "5mV" would lose only its "V" and leave "5m", which is no number.
const std::array<UnitEntry, 4> PotentialTable = {{{"V", Real::Make(1)},
                                                  {"mV", Real::Make(0.001L)},
                                                  {"uV", Real::Make(0.000001L)},
                                                  {"kV", Real::Make(1000)}}};
const std::array<UnitEntry, 5> ConductanceTable = {{{"S", Real::Make(1)},
                                                    {"mS", Real::Make(0.001L)},
                                                    {"uS", Real::Make(0.000001L)},
                                                    {"nS", Real::Make(1e-9L)},
                                                    {"pS", Real::Make(1e-12L)}}};
const std::array<UnitEntry, 5> CurrentTable = {{{"A", Real::Make(1)},
                                                {"mA", Real::Make(0.001L)},
                                                {"uA", Real::Make(0.000001L)},
                                                {"nA", Real::Make(1e-9L)},
                                                {"pA", Real::Make(1e-12L)}}};
// The empty first name never matches, so a resistance always needs a unit.
const std::array<UnitEntry, 8> ResistanceTable = {{{"", Real::Make(1)},
                                                   {"ohm", Real::Make(1)},
                                                   {"k", Real::Make(1000)},
                                                   {"kohm", Real::Make(1000)},
                                                   {"M", Real::Make(1000000)},
                                                   {"Mohm", Real::Make(1000000)},
                                                   {"G", Real::Make(1e9L)},
                                                   {"Gohm", Real::Make(1e9L)}}};

// Drops spaces at any position, so "1 000 mV" reads as 1000 mV. Tabs and other white space stay in
// and make the number syntax fail later.
std::string WithoutSpaces(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c != ' ') {
            result.push_back(c);
        }
    }
    return result;
}

// The unit found in `text` (searched from the last table entry) with that first occurrence
// cut out; nullopt when no name of the table occurs.
struct FoundUnit {
    // Position in the table that was searched; callers use it to look up the factor, so it is
    // valid for that table only.
    std::size_t Index;
    std::string Rest;
};

// The comparison is case-sensitive and the name may stand anywhere in the text. With the
// resistance table "5kohm" meets "kohm" before "k" and "ohm", leaving "5"; a longer name must
// therefore come after the shorter ones it contains.
std::optional<FoundUnit> FindUnit(const std::string& text, UnitTable table) {
    for (std::size_t i = table.size(); i-- > 0;) {
        const std::string_view name = table[i].Name;
        // Searching for an empty name succeeds at position 0, so without this skip the entry would
        // accept a text that has no unit.
        if (name.empty()) {
            continue;
        }
        const std::size_t at = text.find(name);
        if (at != std::string::npos) {
            // Only one occurrence goes: "5mVmV" leaves "5mV", which the number syntax then
            // refuses.
            std::string rest = text;
            rest.erase(at, name.size());
            return FoundUnit{i, std::move(rest)};
        }
    }
    return std::nullopt;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Checks the number syntax; the exponent must lie strictly between -4999 and 4999.
bool HasNumberSyntax(std::string_view t) {
    // The exponent comes back without its sign, so one comparison bounds both directions: 4998 and
    // -4998 pass, 4999 and -4999 do not.
    const std::optional<long> exponent = NumberSyntaxExponent(t);
    return exponent && *exponent < 4999;
}

// Created on the first call and kept for the rest of the run, so callers must not free it.
locale_t NumberLocale() {
    // The C locale, whatever the user's locale: the decimal separator is always ".".
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Gives fewer decimals as the number grows. The limits are strict: 9.5 gets three decimals,
// exactly 10 gets two, and 1000 or more gets none.
std::uint8_t DecimalsFor(Extended magnitude) {
    if (magnitude < 1) {
        return 4;
    }
    if (magnitude < 10) {
        return 3;
    }
    if (magnitude < 100) {
        return 2;
    }
    if (magnitude < 1000) {
        return 1;
    }
    return 0;
}

// Multiplies in Extended and narrows once at the end, so the range check applies to the scaled
// value; nullopt means that it does not fit a Real.
std::optional<Real> Product(Real number, Real factor) {
    return Real::FromExtended(static_cast<Extended>(number) * static_cast<Extended>(factor));
}

bool ParseSingle(std::string_view text, UnitTable table, Real& value) {
    const std::optional<FoundUnit> unit = FindUnit(WithoutSpaces(text), table);
    Real number;
    if (!unit || !ReadNumber(unit->Rest, number)) {
        return false;
    }
    const std::optional<Real> product = Product(number, table[unit->Index].Factor);
    if (!product) {
        return false;
    }
    value = *product;
    return true;
}

} // namespace

// The returned span only refers to the array above, which lives as long as the program, so callers
// may keep it.
UnitTable TimeUnits() {
    return TimeTable;
}
UnitTable PotentialUnits() {
    return PotentialTable;
}
UnitTable ConductanceUnits() {
    return ConductanceTable;
}
UnitTable CurrentUnits() {
    return CurrentTable;
}
UnitTable ResistanceUnits() {
    return ResistanceTable;
}

// The syntax check has to come first, because strtold by itself would also take "inf", "nan",
// hexadecimal numbers and a valid beginning followed by other characters.
bool ReadNumber(std::string_view text, Real& value) {
    if (!HasNumberSyntax(text)) {
        return false;
    }
    // strtold needs a terminating null, which a string_view does not promise.
    const std::string terminated(text);
    const Extended parsed = ::strtold_l(terminated.c_str(), nullptr, NumberLocale());
    const std::optional<Real> real = Real::FromExtended(parsed);
    if (!real) {
        return false;
    }
    value = *real;
    return true;
}

// The maximum must carry a unit; a minimum without one takes the maximum's. "-60" and "-10 mV"
// give about -0.06 and -0.01 in base units. A minimum above the maximum is accepted, so callers
// must not assume Min < Max.
bool ParseRange(std::string_view minText, std::string_view maxText, UnitTable table,
                AxisRange& range) {
    const std::string first = WithoutSpaces(minText);
    Real a;
    std::optional<std::size_t> minUnit;
    // A plain number is tried first; only when that fails is a unit looked for. `minUnit` stays
    // empty for a plain number, which later selects the maximum's factor.
    if (!ReadNumber(first, a)) {
        const std::optional<FoundUnit> unit = FindUnit(first, table);
        if (!unit || !ReadNumber(unit->Rest, a)) {
            return false;
        }
        minUnit = unit->Index;
    }
    const std::optional<FoundUnit> maxUnit = FindUnit(WithoutSpaces(maxText), table);
    Real b;
    if (!maxUnit || !ReadNumber(maxUnit->Rest, b)) {
        return false;
    }
    const UnitEntry& unit = table[maxUnit->Index];
    const std::optional<Real> min = Product(a, minUnit ? table[*minUnit].Factor : unit.Factor);
    const std::optional<Real> max = Product(b, unit.Factor);
    // The ends are compared after scaling, so "0 V" and "0 mV" count as equal and are refused as a
    // range without extent.
    if (!min || !max || *min == *max) {
        return false;
    }
    range.Min = *min;
    range.Max = *max;
    // Decimals follow the numbers as typed, before their factors are applied: -60 and -10 give 60
    // as the larger magnitude and so two decimals.
    range.Decimals = DecimalsFor(std::max(std::fabs(Extended(a)), std::fabs(Extended(b))));
    // The display unit is the maximum's, even where the minimum was typed in another one.
    range.UnitFactor = unit.Factor;
    range.UnitName.Set(unit.Name);
    return true;
}

bool ParseTimeRange(const RangeTexts& texts, AxisRange& range) {
    return ParseRange(texts.Min.View(), texts.Max.View(), TimeUnits(), range);
}

bool ParsePotentialRange(const RangeTexts& texts, AxisRange& range) {
    return ParseRange(texts.Min.View(), texts.Max.View(), PotentialUnits(), range);
}

bool ParseConductanceRange(const RangeTexts& texts, AxisRange& range) {
    return ParseRange(texts.Min.View(), texts.Max.View(), ConductanceUnits(), range);
}

bool ParseCurrent(std::string_view text, Real& amperes) {
    return ParseSingle(text, CurrentUnits(), amperes);
}

bool ParseTime(std::string_view text, Real& seconds) {
    return ParseSingle(text, TimeUnits(), seconds);
}

bool ParseResistance(std::string_view text, Real& ohms) {
    // Parsed into a local first, since ParseSingle writes its output before the sign is checked; a
    // refused negative leaves `ohms` unchanged.
    Real value;
    if (!ParseSingle(text, ResistanceUnits(), value) || value < 0) {
        return false;
    }
    ohms = value;
    return true;
}

std::string AxisValueText(Extended value, const AxisRange& axis, int decimals) {
    // Undoes the scaling of the parser: -0.06 with a factor of 0.001 is written as -60. The axis
    // needs a non-zero factor, as a successful parse gives it.
    return FixedPointText(value / static_cast<Extended>(axis.UnitFactor), decimals);
}

std::string AxisValueText(Extended value, const AxisRange& axis) {
    return AxisValueText(value, axis, axis.Decimals);
}

std::string AxisQuantityText(Extended value, const AxisRange& axis) {
    std::string text = AxisValueText(value, axis);
    text += ' ';
    text += axis.UnitName.View();
    return text;
}

// Scans sign, digits with one point, and exponent from left to right without computing the number.
// "-1.5e-3" gives 3, because the exponent's sign is skipped.
std::optional<long> NumberSyntaxExponent(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        ++i;
    }
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (IsDigit(t[i])) {
            ++digits;
        } else if (t[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Digits may stand on either side of the point, so ".5" and "5." pass, while "." or a lone
    // sign does not.
    if (digits == 0) {
        return std::nullopt;
    }
    if (i == t.size()) {
        return 0L;
    }
    // A second point also ends the digit loop and is refused here, as in "1.2.3".
    if (t[i] != 'E' && t[i] != 'e') {
        return std::nullopt;
    }
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        ++i;
    }
    // An exponent letter needs at least one digit after it: "1e" and "1e+" are refused.
    if (i == t.size()) {
        return std::nullopt;
    }
    long exponent = 0;
    for (; i < t.size(); ++i) {
        if (!IsDigit(t[i])) {
            return std::nullopt;
        }
        // The cap keeps a long digit string from overflowing, and it lies far above 4999, so a
        // capped exponent is still refused by ReadNumber.
        exponent = std::min(exponent * 10 + (t[i] - '0'), 100000L);
    }
    return exponent;
}

} // namespace korvelin
