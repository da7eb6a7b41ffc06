// korvelin-make-cpt: column units and the units found in column titles.
#include "column_units.h"

#include <array>

namespace korvelin::makecpt {
namespace {

constexpr std::array<ColumnUnit, 3> TimeColumnUnits = {{{"s", 0}, {"ms", -3}, {"us", -6}}};
constexpr std::array<ColumnUnit, 3> PotentialColumnUnits = {{{"V", 0}, {"mV", -3}, {"uV", -6}}};

// The micro sign in UTF-8, the Greek small mu in UTF-8, and the micro sign in cp1252.
std::string WithPlainMicro(std::string_view name) {
    std::string s(name);
    // The two-byte UTF-8 forms must come before the lone cp1252 byte: C2 B5 ends in B5, so
    // replacing the single byte first would leave a stray C2 in front of the "u". The inner loop
    // ends because "u" holds none of these bytes.
    for (std::string_view micro : {"\xC2\xB5", "\xCE\xBC", "\xB5"}) {
        for (std::size_t at; (at = s.find(micro)) != std::string::npos;) {
            s.replace(at, micro.size(), "u");
        }
    }
    return s;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

} // namespace

std::optional<ColumnUnit> FindColumnUnit(std::string_view name, Quantity quantity) {
    const std::string plain = WithPlainMicro(name);
    const auto& units = quantity == Quantity::Time ? TimeColumnUnits : PotentialColumnUnits;
    for (const ColumnUnit& unit : units) {
        // The comparison is exact, case included: "mV" is found, "MV" is not.
        if (unit.Name == plain) {
            return unit;
        }
    }
    return std::nullopt;
}

std::string_view ColumnUnitNames(Quantity quantity) {
    return quantity == Quantity::Time ? "s, ms, us" : "V, mV, uV";
}

TitleUnit UnitOfTitle(std::string_view title, Quantity quantity) {
    TitleUnit result;
    title = Trimmed(title);
    if (title.size() >= 2 && (title.back() == ')' || title.back() == ']')) {
        const char open = title.back() == ')' ? '(' : '[';
        // Taking the last opening bracket lets a title hold earlier ones. In "Vm [mV]" it is at
        // position 3 of 7 characters, so 7 - 3 - 2 = 2 characters from position 4 give "mV". Empty
        // brackets give an empty text, which is Unknown.
        const std::size_t at = title.rfind(open);
        if (at != std::string_view::npos) {
            result.Text = Trimmed(title.substr(at + 1, title.size() - at - 2));
            const auto unit = FindColumnUnit(result.Text, quantity);
            result.Found = unit ? TitleUnit::Kind::Known : TitleUnit::Kind::Unknown;
            result.Unit = unit.value_or(ColumnUnit{});
            return result;
        }
    }
    const std::size_t at = title.find_last_of("_/");
    if (at != std::string_view::npos) {
        if (const auto unit = FindColumnUnit(Trimmed(title.substr(at + 1)), quantity)) {
            result.Found = TitleUnit::Kind::Known;
            result.Unit = *unit;
            // Text takes the table's spelling here, "us" even where the title writes a micro sign,
            // whereas the bracketed form keeps the title's own.
            result.Text = unit->Name;
        }
    }
    return result;
}

} // namespace korvelin::makecpt
