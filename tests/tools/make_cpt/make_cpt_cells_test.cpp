// korvelin-make-cpt: splitting lines into cells, number cells and the units of column titles.
#include <gtest/gtest.h>

#include "column_units.h"
#include "number_cell.h"
#include "table_reader.h"
#include "units/units.h"

namespace korvelin::makecpt {
namespace {

using Cells = std::vector<std::string>;

// With Separator::Whitespace a run of blanks, commas and semicolons is one break, so "0 \t-0.07 ,;
// 1" gives three cells. A comma between two digits stays in its cell as a decimal comma, while the
// one in "1,-2" splits because a sign follows. With Separator::Semicolon an empty cell in the
// middle is kept, so the columns after it keep their numbers.
TEST(MakeCptCells, SplitsAsEachSeparatorWants) {
    const struct {
        const char* line;
        Separator separator;
        Cells cells;
    } cases[] = {
        {"0 \t-0.07 ,; 1", Separator::Whitespace, {"0", "-0.07", "1"}},
        {"  0.01,\t-0.0695  ", Separator::Whitespace, {"0.01", "-0.0695"}},
        {"0,001 -65,3", Separator::Whitespace, {"0,001", "-65,3"}}, // decimal commas
        {"1,-2 3,", Separator::Whitespace, {"1", "-2", "3"}},
        {"0,-50.2,", Separator::Comma, {"0", "-50.2"}},         // an exporter's trailing comma
        {"0;;-65,3", Separator::Semicolon, {"0", "", "-65,3"}}, // the empty cell stays
        {"\"Time (s)\",\"Vm, cell 1 [mV]\"", Separator::Comma, {"Time (s)", "Vm, cell 1 [mV]"}},
        {"\"say \"\"hi\"\"\"\t 2 ", Separator::Tab, {"say \"hi\"", "2"}},
        {"", Separator::Comma, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitCells(c.line, c.separator), c.cells) << c.line;
    }
    // The preference is tab, semicolon, comma, then blanks, wherever they stand in the line. A
    // comma between digits is the doubtful case: in "0,001 -65,3" the space can separate, so the
    // commas are decimal; "1,2" has no space, so its comma separates; in "0, -65" a space follows
    // the comma, so it is no decimal comma.
    EXPECT_EQ(DetectSeparator("a;b\tc"), Separator::Tab);
    EXPECT_EQ(DetectSeparator("a,b;c"), Separator::Semicolon);
    EXPECT_EQ(DetectSeparator("a b,c"), Separator::Comma);
    EXPECT_EQ(DetectSeparator("a b"), Separator::Whitespace);
    EXPECT_EQ(DetectSeparator("0,001 -65,3"), Separator::Whitespace); // decimal commas
    EXPECT_EQ(DetectSeparator("1,2"), Separator::Comma);
    EXPECT_EQ(DetectSeparator("0, -65"), Separator::Comma);
}

// The exponent is the power of ten from the cell's unit to the base unit: "1E+3" with -6 is 1000 *
// 0.000001 = 0.001. EXPECT_EQ allows no tolerance, so rounding the cell first and scaling it
// afterwards could miss by the last bit.
TEST(MakeCptCells, NumberCellsInTheirUnit) {
    // A cell in millivolts reads as exactly the Real that the same value in volts reads as.
    const struct {
        const char* cell;
        int exponent;
        const char* inBaseUnits;
    } read[] = {
        {"-50.2", -3, "-0.0502"}, {"-65,3", -3, "-0.0653"}, {"2.5e-2", 0, "0.025"},
        {"1E+3", -6, "0.001"},    {"+.5", -3, "0.0005"},    {"250", -6, "0.00025"},
    };
    for (const auto& r : read) {
        Real value, expected;
        std::string why;
        ASSERT_TRUE(ReadNumber(r.inBaseUnits, expected));
        ASSERT_TRUE(ReadNumberCell(r.cell, r.exponent, value, why)) << r.cell << ": " << why;
        EXPECT_EQ(value, expected) << r.cell;
    }
    // Where a message quotes the cell, control bytes are escaped, so the ESC in the last case does
    // not reach a terminal. A nonzero number too small to hold is refused rather than turned into
    // 0.
    const struct {
        const char* cell;
        const char* why;
    } refused[] = {
        {"", "the cell is empty"},
        {"abc", "\"abc\" is not a number"},
        {"1,2,3", "\"1,2,3\" is not a number"},
        {"1.5,2", "\"1.5,2\" is not a number"},
        {"NaN", "\"NaN\" is not a finite number"},
        {"-inf", "\"-inf\" is not a finite number"},
        {"1.#INF", "\"1.#INF\" is not a finite number"},
        {"-1.#IND", "\"-1.#IND\" is not a finite number"},
        {"1e39", "\"1e39\" is beyond the range of the file's numbers"},
        {"1e99999999999", "\"1e99999999999\" is beyond the range of the file's numbers"},
        {"1e-400", "\"1e-400\" is too small for the file's numbers: it would become 0"},
        {"-2,5e-60", "\"-2,5e-60\" is too small for the file's numbers: it would become 0"},
        {"1\x1B[2J", "\"1\\x1B[2J\" is not a number"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.cell);
        // The 7 is a marker: a refusal must leave the caller's value as it was.
        Real value = Real::Make(7);
        std::string why;
        EXPECT_FALSE(ReadNumberCell(r.cell, 0, value, why)) << r.cell;
        EXPECT_EQ(why, r.why);
        EXPECT_EQ(value, Real::Make(7));
    }
    // Spelling alone counts here: "NaN" passes although ReadNumberCell refuses it above.
    for (const char* number : {"NaN", "-0,5", "5.", ".5", "+1e-3", "2E+07", "007"}) {
        EXPECT_TRUE(LooksLikeNumber(number)) << number;
    }
    for (const char* text : {"Trace 1", ".", "+", "1e", "1e+", "e5", "1.2.3", "--1", "1 2"}) {
        EXPECT_FALSE(LooksLikeNumber(text)) << text;
    }
    // A cell far longer than any number is looked at without running out of stack.
    const std::string longCell(200000, '5');
    EXPECT_TRUE(LooksLikeNumber(longCell));
    EXPECT_FALSE(LooksLikeNumber(longCell + "x"));
}

TEST(MakeCptCells, UnitsOfTitles) {
    using Kind = TitleUnit::Kind;
    // Brackets around something that is no unit of the wanted quantity give Unknown, as for "Time
    // (mV)" read as a time. After "_" the same gives None, so "trace_1" is just a name without a
    // unit.
    const struct {
        const char* title;
        Quantity quantity;
        Kind kind;
        const char* unit;
    } cases[] = {
        {"t (ms)", Quantity::Time, Kind::Known, "ms"},
        {"Vm [mV]", Quantity::Potential, Kind::Known, "mV"},
        {"time_s", Quantity::Time, Kind::Known, "s"},
        {"t/us", Quantity::Time, Kind::Known, "us"},
        {"membrane_potential_mV", Quantity::Potential, Kind::Known, "mV"}, // the last "_"
        {"a/b/t_ms", Quantity::Time, Kind::Known, "ms"},
        {"Trace #1 (\xC2\xB5V)", Quantity::Potential, Kind::Known, "uV"}, // micro sign
        {"V (\xCE\xBCV)", Quantity::Potential, Kind::Known, "uV"},        // Greek mu
        {"I (pA)", Quantity::Potential, Kind::Unknown, "pA"},
        {"Time (mV)", Quantity::Time, Kind::Unknown, "mV"},
        {"trace_1", Quantity::Potential, Kind::None, ""},
        {"Vm", Quantity::Potential, Kind::None, ""},
    };
    for (const auto& c : cases) {
        const TitleUnit found = UnitOfTitle(c.title, c.quantity);
        EXPECT_EQ(found.Found, c.kind) << c.title;
        EXPECT_EQ(found.Found == Kind::Known ? std::string(found.Unit.Name) : found.Text, c.unit)
            << c.title;
    }
    EXPECT_EQ(FindColumnUnit("\xB5s", Quantity::Time)->Exponent, -6); // cp1252 micro sign
    // Case matters, and a unit is found only under its own quantity.
    EXPECT_FALSE(FindColumnUnit("mv", Quantity::Potential));
    EXPECT_FALSE(FindColumnUnit("ms", Quantity::Potential));
}

} // namespace
} // namespace korvelin::makecpt
