// The schema of a results table: each column's name, the type and unit of its values, how
// --recompute compares it and how its cell is made from a typed row. korvelin-batch's table
// and the window's results log are each one list of these columns, and every face (the
// tables, the log's window, --recompute, the Python DataFrame) reads its columns from there.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "numeric/real.h"

namespace korvelin {

// Where a text's first words come from: from outside the program (a file's name, a header's
// or a settings record's text, a channel's name) or from the program itself. A spreadsheet
// takes a cell that begins with =, +, - or @ for a formula; only outside text can bring one
// in, so only outside text is guarded.
enum class TextOrigin { Outside, Program };

// A text as a cell: valid UTF-8 with its control characters shown as escapes, and, when it
// comes from outside and would begin like a formula, an apostrophe before it, which a
// spreadsheet takes for "this is text" and does not show. The program's own texts stay as
// the window shows them.
std::string TextCell(std::string_view text, TextOrigin origin);

// A number cell: the shortest text that reads back to the stored value; empty when the value
// was not computed.
std::string RealCell(const std::optional<Real>& value);
std::string IntegerCell(const std::optional<long long>& value);

// What a column's cells hold: texts, whole numbers, or Reals in their shortest text. An
// empty cell of a number column is a value not computed.
enum class ColumnType { Text, Integer, Real };

// How --recompute compares a column's cell with the one computed again.
enum class ColumnCheck {
    None,    // the row's inputs and where it came from: not computed, so not compared
    Exact,   // the same text
    OwnText, // the same text, or the program's own text written with an apostrophe before it
             // (as tables were written when every text that began like a formula got one)
};

template <class Row> struct ResultColumn {
    std::string_view Name; // with the SI unit of its values at the end
    ColumnType Type = ColumnType::Text;
    std::string_view Unit; // of the values: "s", "V", "S", "ohm", "A", "nS"; empty for none
    ColumnCheck Check = ColumnCheck::Exact;
    // Outside: the text came from outside, and the tables guard it (TextCell).
    TextOrigin Origin = TextOrigin::Program;
    std::string (*Cell)(const Row&) = nullptr; // the cell as the row shows it
};

namespace columns {

template <class Member> struct MemberTraits;
template <class Row, class Value> struct MemberTraits<Value Row::*> {
    using RowType = Row;
    using ValueType = Value;
};
template <auto Member> using RowOfMember = typename MemberTraits<decltype(Member)>::RowType;

template <auto Member> std::string NumberCell(const RowOfMember<Member>& row) {
    using Value = typename MemberTraits<decltype(Member)>::ValueType;
    if constexpr (std::is_same_v<Value, std::optional<Real>>) {
        return RealCell(row.*Member);
    } else {
        return IntegerCell(row.*Member);
    }
}

template <auto Member> std::string TextOf(const RowOfMember<Member>& row) {
    return std::string(row.*Member);
}

} // namespace columns

// A column of Reals held in `Member`, an optional Real, in `unit`.
template <auto Member>
constexpr ResultColumn<columns::RowOfMember<Member>> RealColumn(std::string_view name,
                                                                std::string_view unit) {
    return {name,
            ColumnType::Real,
            unit,
            ColumnCheck::Exact,
            TextOrigin::Program,
            &columns::NumberCell<Member>};
}

// A column of whole numbers held in `Member`, an optional long long.
template <auto Member>
constexpr ResultColumn<columns::RowOfMember<Member>> IntegerColumn(std::string_view name) {
    return {name,
            ColumnType::Integer,
            {},
            ColumnCheck::Exact,
            TextOrigin::Program,
            &columns::NumberCell<Member>};
}

// A column of the texts held in `Member`, as they stand.
template <auto Member>
constexpr ResultColumn<columns::RowOfMember<Member>>
TextColumn(std::string_view name, ColumnCheck check = ColumnCheck::Exact,
           TextOrigin origin = TextOrigin::Program) {
    return {name, ColumnType::Text, {}, check, origin, &columns::TextOf<Member>};
}

template <class Row, std::size_t N>
constexpr std::array<std::string_view, N>
ColumnNames(const std::array<ResultColumn<Row>, N>& columns) {
    std::array<std::string_view, N> names{};
    for (std::size_t i = 0; i < N; ++i) {
        names[i] = columns[i].Name;
    }
    return names;
}

// The cells of `row` as a table holds them: each column's cell, guarded where its text
// came from outside.
template <class Row, std::size_t N>
std::vector<std::string> TableCellsOf(const std::array<ResultColumn<Row>, N>& columns,
                                      const Row& row) {
    std::vector<std::string> cells;
    cells.reserve(N);
    for (const ResultColumn<Row>& column : columns) {
        std::string cell = column.Cell(row);
        cells.push_back(column.Origin == TextOrigin::Outside ? TextCell(cell, TextOrigin::Outside)
                                                             : std::move(cell));
    }
    return cells;
}

} // namespace korvelin
