// korvelin-make-cpt: the units a column of time or potential may be given in, as named on the
// command line or in a column title ("t (ms)", "Vm [mV]", "time_s").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "units/readable_range.h" // Quantity

namespace korvelin::makecpt {

using korvelin::Quantity; // also named makecpt::Quantity

// A unit of a column: its name and its size as a power of ten of the base unit, so that a
// value is scaled by shifting its decimal exponent and reads exactly as if written in base
// units ("-50.2" in mV is the same Real as "-0.0502" in V).
struct ColumnUnit {
    std::string_view Name;
    int Exponent;
};

// The unit named exactly `name` ("ms", "uV"; "µ" in UTF-8 or cp1252 and "μ" stand for "u").
std::optional<ColumnUnit> FindColumnUnit(std::string_view name, Quantity quantity);

// The unit names of a quantity for messages: "s, ms, us".
std::string_view ColumnUnitNames(Quantity quantity);

// What a column title says about its unit.
struct TitleUnit {
    enum class Kind { None, Known, Unknown };
    Kind Found = Kind::None;
    ColumnUnit Unit{};
    std::string Text; // the unit as written, for messages
};

// "t (ms)" and "Vm [mV]" give the unit in brackets: a bracketed text that is not a unit of
// `quantity` is Unknown. "time_s" and "t/ms" give it after the last "_" or "/" only when that
// is a unit of `quantity`; otherwise the title simply names no unit.
TitleUnit UnitOfTitle(std::string_view title, Quantity quantity);

} // namespace korvelin::makecpt
