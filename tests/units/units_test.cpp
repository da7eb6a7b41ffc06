// Quantity texts: the range parser, the single-value parsers and the value texts.
#include "units/units.h"

#include <gtest/gtest.h>

namespace korvelin {
namespace {

// Checks how typed texts become axis ranges, currents and resistances in base units, and how base
// values turn back into text. The range tests hand tables of cases to one helper, which parses
// both ends and compares the result; the single values have tables of their own. Numbers are
// compared exactly, so an expected value repeats the rounding of the parse: 500 ms is R(500 *
// R(0.001L)), the unit's factor rounded first, then the product. Targets are filled with a marker
// beforehand, since a refused text must leave them as they were.
Extended R(Extended v) {
    return Real::Make(v);
} // the Real a parse stores for v

// For a refused pair only `ok` counts; the zeros and the empty unit in its row are not compared.
// The expected ends are in base units, while `unit` is the one typed with the maximum.
struct RangeCase {
    const char* min;
    const char* max;
    bool ok;
    Extended expectMin;
    Extended expectMax;
    int decimals;
    const char* unit;
};

void CheckRanges(UnitTable table, std::initializer_list<RangeCase> cases) {
    for (const RangeCase& c : cases) {
        AxisRange range;
        range.UnitName.Set("untouched");
        const bool ok = ParseRange(c.min, c.max, table, range);
        // A wrong verdict leaves the helper at once, so the later rows of that table go untried;
        // the EXPECTs below let them run.
        ASSERT_EQ(ok, c.ok) << "'" << c.min << "' '" << c.max << "'";
        if (!ok) {
            EXPECT_EQ(range.UnitName, "untouched");
            continue;
        }
        EXPECT_EQ(range.Min.value(), c.expectMin) << c.min;
        EXPECT_EQ(range.Max.value(), c.expectMax) << c.max;
        // The decimals shrink as the larger typed number grows, whatever its unit: 2 gives 3, 10
        // gives 2, 100 and 500 give 1. So 500 ms to 2 s has 1 decimal, from the 500, although 2 s
        // is the longer time.
        EXPECT_EQ(range.Decimals, c.decimals) << c.min << " " << c.max;
        EXPECT_EQ(range.UnitName, c.unit);
    }
}

TEST(ParseRange, Time) {
    CheckRanges(
        TimeUnits(),
        {
            {"0", "100 s", true, 0, 100, 1, "s"},
            {"500 ms", "2 s", true, R(500 * R(0.001L)), 2, 1, "s"}, // M from typed 500 and 2
            {"0", "2 min", true, 0, 120, 3, "min"},
            {"1ms0", "1 h", true, R(10 * R(0.001L)), 3600, 2, "h"}, // unit found anywhere
            {"0", "100", false, 0, 0, 0, ""},                       // maximum needs a unit
            {"", "1 s", false, 0, 0, 0, ""},
            {"5", "5 s", false, 0, 0, 0, ""},       // equal ends
            {"100", "0 s", true, 100, 0, 1, "s"},   // reversed is accepted
            {"1e4998", "1 s", false, 0, 0, 0, ""},  // beyond Real
            {"1e4999", "1 s", false, 0, 0, 0, ""},  // exponent out of syntax
            {"1e-4998", "1 s", true, 0, 1, 3, "s"}, // too small becomes 0
            {"1e-4999", "1 s", false, 0, 0, 0, ""}, // exponent out of syntax
            {"1e39", "1 s", false, 0, 0, 0, ""},
            {"0", "1e38 ps", true, 0, R(R(1e38L) * R(1e-12L)), 0, "ps"},
            {"- 1 . 5", "2 s", true, -1.5L, 2, 3, "s"}, // spaces are removed
            {"1.2.3", "2 s", false, 0, 0, 0, ""},
            {"+.5", "2 s", true, 0.5L, 2, 3, "s"},
            {"1.", "2 s", true, 1, 2, 3, "s"},
            {".", "2 s", false, 0, 0, 0, ""},
            {"1e", "2 s", false, 0, 0, 0, ""},
            {"1x", "2 s", false, 0, 0, 0, ""},
        });
}

TEST(ParseRange, PotentialAndConductance) {
    // A minimum without a unit takes the maximum's, so -500 beside 500 mV is -0.5 V. With a unit
    // of its own it keeps that: -1 kV is -1000 V on an axis shown in V.
    CheckRanges(PotentialUnits(),
                {
                    {"-1", "1 V", true, -1, 1, 3, "V"},
                    {"-500", "500 mV", true, R(-500 * R(0.001L)), R(500 * R(0.001L)), 1, "mV"},
                    {"-1 kV", "1 V", true, -1000, 1, 3, "V"},
                });
    CheckRanges(ConductanceUnits(), {
                                        {"0", "10 nS", true, 0, R(10 * R(1e-9L)), 2, "nS"},
                                        {"10 nS", "10 nS", false, 0, 0, 0, ""},
                                    });
}

TEST(ParseSingle, CurrentAndResistance) {
    struct Case {
        const char* text;
        bool ok;
        Extended value;
    };
    for (const Case& c : {Case{"1 uA", true, R(1e-6L)}, Case{"1", false, 0},
                          Case{"2.5 nA", true, R(2.5L * R(1e-9L))}}) {
        Real v = Real::Make(42);
        EXPECT_EQ(ParseCurrent(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v.value(), c.ok ? c.value : 42) << c.text;
    }
    // The prefix is required and "ohm" may be left out. Zero passes, a negative value does not,
    // and 1e30 G fails by its product, 1e39.
    for (const Case& c :
         {Case{"10 G", true, 1e10L}, Case{"10 Gohm", true, 1e10L}, Case{"100", false, 0},
          Case{"-5 k", false, 0}, Case{"0 k", true, 0}, Case{"500 M", true, 5e8L},
          Case{"2 kohm", true, 2000}, Case{"1e30 G", false, 0}}) {
        Real v = Real::Make(42);
        EXPECT_EQ(ParseResistance(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v.value(), c.ok ? c.value : 42) << c.text;
    }
}

TEST(AxisValueText, DisplayUnitAndDecimals) {
    AxisRange mv;
    // The typed 500 gives this range 1 decimal and the unit mV: 0.0125 V is shown as 12.5, and
    // -0.01 mV rounds to zero but keeps its sign. A third argument replaces the range's decimals.
    ASSERT_TRUE(ParseRange("-500", "500 mV", PotentialUnits(), mv));
    EXPECT_EQ(AxisValueText(0.0125L, mv), "12.5");
    EXPECT_EQ(AxisValueText(-0.00001L, mv), "-0.0");
    EXPECT_EQ(AxisQuantityText(0.0125L, mv), "12.5 mV");
    EXPECT_EQ(AxisValueText(0.0125L, mv, 3), "12.500");
}

} // namespace
} // namespace korvelin
