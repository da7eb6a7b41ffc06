// The dialogs' rules on the Document: axis texts, analysis and parameters with their message
// codes, the graph setup copy and partition check, the description and the message table.
#include "document/dialog_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace korvelin {
namespace {

// Checks the rules that stand between dialog input and the Document: a text that passes replaces
// the stored value, and a refused one leaves it as it was. Refusals come back as message codes in
// the order of the fields, and the last test ties such codes to their texts. Case tables mostly
// feed one input per row, with fresh or sentinel values so that an unwanted write shows. The
// ApplyAnalysis and ApplyParameters tests call twice on one Document, so their second half depends
// on what the first call stored.
TEST(AcceptAxisTexts, ChecksEachAxisWithItsOwnUnits) {
    struct Case {
        AxisKind Kind;
        std::string_view Min, Max;
        bool Accepted;
    };
    const Case cases[] = {
        {AxisKind::Time, "0", "100 s", true},
        {AxisKind::Time, "0", "100", false},    // the maximum carries no unit
        {AxisKind::Time, "0", "100 mV", false}, // not a time unit
        {AxisKind::Potential, "-500", "500 mV", true},
        {AxisKind::Potential, "0", "10 nS", false},
        {AxisKind::Conductance, "10 nS", "10 nS", false}, // equal ends
        {AxisKind::Conductance, "0", "10 nS", true},
    };
    for (const Case& c : cases) {
        // Sentinels that no case uses. A refusal must leave both texts and the range alone, even
        // when only the maximum is at fault: "0" with "100" still keeps "1" as the minimum.
        RangeTexts texts{FixedText<21>("1"), FixedText<21>("2 s")};
        AxisRange range;
        range.Max = Real::Make(42);
        const bool accepted = AcceptAxisTexts(c.Kind, c.Min, c.Max, texts, range);
        EXPECT_EQ(accepted, c.Accepted) << c.Min << " / " << c.Max;
        if (accepted) {
            EXPECT_EQ(texts.Min, c.Min);
            EXPECT_EQ(texts.Max, c.Max);
            // The accepted maxima come to 100, 0.5 and 1e-8, so a value other than 42 proves that
            // the range was written along with the texts.
            EXPECT_NE(Extended(range.Max), 42);
        } else {
            EXPECT_EQ(texts.Min, "1");
            EXPECT_EQ(texts.Max, "2 s");
            EXPECT_EQ(Extended(range.Max), 42);
        }
    }
}

TEST(AcceptAxisTexts, PotentialInMillivoltsTakesTheUnitOfTheMaximum) {
    RangeTexts texts;
    AxisRange range;
    ASSERT_TRUE(AcceptAxisTexts(AxisKind::Potential, "-500", "500 mV", texts, range));
    EXPECT_EQ(range.UnitName, "mV");
    // The minimum has no unit of its own and is scaled by the mV of the maximum, giving about
    // -0.5. The expected value repeats the rounding steps: 0.001 is rounded to a Real first and
    // the product again, which need not equal Real::Make(-0.5) to the last bit.
    EXPECT_EQ(range.Min, Real::Make(-500 * Extended(Real::Make(0.001L))));
    EXPECT_EQ(range.Max, Real::Make(500 * Extended(Real::Make(0.001L))));
}

TEST(AcceptAxisTexts, CutsLongTextsToTwentyCharacters) {
    // The 21st character would make the maximum invalid; it is dropped before parsing.
    const std::string maximum = "100 s" + std::string(15, ' ') + "x";
    ASSERT_EQ(maximum.size(), 21u);
    RangeTexts texts;
    AxisRange range;
    ASSERT_TRUE(AcceptAxisTexts(AxisKind::Time, "0", maximum, texts, range));
    // The stored text keeps its 15 trailing blanks, and these do not disturb the parsing.
    EXPECT_EQ(texts.Max, maximum.substr(0, 20));
    EXPECT_EQ(Extended(range.Max), 100);
}

TEST(TimeAxisSpansTooManyPeriods, ComparesTheMaximumWithSixteenThousandPeriods) {
    struct Case {
        long double Max, Period;
        bool TooMany;
    };
    // A period of 0.0625 is a power of two, so the limit is hit without rounding: 1000 / 0.0625 is
    // 16000 and still allowed, while 1000.0625 gives 16001. The comparison is signed, so -5000
    // passes, and a zero or negative period never counts as too many.
    const Case cases[] = {
        {100, 0.0625L, false},       {1000, 0.0625L, false}, // exactly 16000 periods
        {1000.0625L, 0.0625L, true}, {-5000, 0.0625L, false}, {100, 0, false},
        {100, -0.0625L, false},
    };
    for (const Case& c : cases) {
        Document doc;
        doc.TimeRange.Max = Real::Make(c.Max);
        doc.Header.SamplingPeriod = Real::Make(c.Period);
        EXPECT_EQ(TimeAxisSpansTooManyPeriods(doc), c.TooMany) << c.Max << " / " << c.Period;
    }
    // The defaults give 100 / 0.01 = 10000 periods, below the limit.
    EXPECT_FALSE(TimeAxisSpansTooManyPeriods(Document())); // 100 s at 0.01 s
}

TEST(DoubleClickZonesAt, TestsEachZoneOnItsOwn) {
    // Left, top, right and bottom, in that order.
    const PlotRectangle frame{70, 70, 500, 400};
    struct Case {
        int X, Y;
        bool Zoomed;
        DoubleClickZones Expected; // potential, time, conductance, restore
    };
    // The flags are independent, so one click can set two. Restore needs the zoomed state but not
    // a point inside the frame: (30, 200) and (300, 420) lie outside and still restore, while
    // points right of or above it do not. Coordinates are read as unsigned 16-bit values, which
    // moves x = -1 from the left side to the far right and so into the conductance zone.
    const Case cases[] = {
        {30, 200, false, {true, false, false, false}},   // left of the frame
        {30, 70, false, {true, false, false, false}},    // level with the top edge
        {30, 401, false, {false, false, false, false}},  // below the left scale
        {300, 420, false, {false, true, false, false}},  // below the frame
        {70, 400, false, {false, true, false, false}},   // the bottom-left corner itself
        {550, 200, false, {false, false, true, false}},  // right of the frame
        {500, 400, false, {false, true, true, false}},   // the bottom-right corner: both
        {300, 30, false, {false, false, false, false}},  // above the frame
        {300, 200, false, {false, false, false, false}}, // inside, not zoomed: only a redraw
        {300, 200, true, {false, false, false, true}},   // inside, zoomed
        {30, 200, true, {true, false, false, true}},     // the potential dialog, then restore
        {300, 420, true, {false, true, false, true}},    // the time dialog, then restore
        {550, 200, true, {false, false, true, false}},   // right of R: no restore
        {300, 30, true, {false, false, false, false}},   // above T: no restore
        {-1, 200, false, {false, false, true, false}},   // -1 reads as 65535
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DoubleClickZonesAt(frame, c.X, c.Y, c.Zoomed), c.Expected)
            << c.X << ", " << c.Y << (c.Zoomed ? " zoomed" : "");
    }
}

TEST(ApplyAnalysis, StoresTheValidValuesAndReportsTheOthersInOrder) {
    Document doc;
    const Real resistance = doc.Resistance;
    // One bad field does not hold back the others: the negative resistance is refused, 5 is still
    // stored for the reference points, and 2 is refused as below three. The codes follow the order
    // of the fields.
    EXPECT_EQ(ApplyAnalysis(doc, {FixedText<21>("-1 k"), FixedText<21>("5"), FixedText<21>("2")}),
              (std::vector<int>{MessageInvalidResistance, MessageInvalidPointNumber}));
    EXPECT_EQ(doc.GraphSettings.ResistanceText, "10 G");
    EXPECT_EQ(doc.Resistance, resistance);
    EXPECT_EQ(doc.GraphSettings.ReferencePoints, 5);
    EXPECT_EQ(doc.GraphSettings.AnalyticalPoints, 7);

    // The dollar sign marks a hexadecimal number, so "$b" is stored as 11.
    EXPECT_TRUE(ApplyAnalysis(doc, {FixedText<21>("5 M"), FixedText<21>("9"), FixedText<21>("$b")})
                    .empty());
    EXPECT_EQ(doc.GraphSettings.ResistanceText, "5 M");
    EXPECT_EQ(Extended(doc.Resistance), 5e6L);
    EXPECT_EQ(doc.GraphSettings.ReferencePoints, 9);
    EXPECT_EQ(doc.GraphSettings.AnalyticalPoints, 11);
}

TEST(ApplyAnalysis, PointNumbersGoFromThreeTo32767) {
    // The second member is the number to be stored, with 0 standing for a refusal. A leading blank
    // or plus sign is accepted, a trailing letter is not, and 32768 is the first value too large
    // for a signed 16-bit field.
    const std::pair<std::string_view, int> cases[] = {
        {"3", 3},  {" +4", 4}, {"32767", 32767}, {"2", 0},      {"-3", 0},
        {"3x", 0}, {"", 0},    {"32768", 0},     {"100000", 0},
    };
    for (const auto& [text, stored] : cases) {
        // A new Document for each text, so that the 7 expected after a refusal is the default and
        // not a leftover of the case before.
        Document doc;
        const auto codes =
            ApplyAnalysis(doc, {FixedText<21>("10 G"), FixedText<21>(text), FixedText<21>(text)});
        // The same text goes into both fields, and each refusal adds its own code, so a bad text
        // yields two codes rather than one merged code.
        EXPECT_EQ(codes.size(), stored != 0 ? 0u : 2u) << '"' << text << '"';
        EXPECT_EQ(doc.GraphSettings.ReferencePoints, stored != 0 ? stored : 7)
            << '"' << text << '"';
        EXPECT_EQ(doc.GraphSettings.AnalyticalPoints, stored != 0 ? stored : 7)
            << '"' << text << '"';
    }
}

TEST(AnalysisTextsFrom, WritesThePointNumbersAsPlainIntegers) {
    Document doc;
    AnalysisTexts texts = AnalysisTextsFrom(doc);
    EXPECT_EQ(texts.Resistance, "10 G");
    EXPECT_EQ(texts.ReferencePoints, "7");
    EXPECT_EQ(texts.AnalyticalPoints, "7");
    doc.GraphSettings.AnalyticalPoints = -12; // only a damaged settings file holds this
    // The stored number is written as it is, without a fallback to the default, although
    // ApplyAnalysis would refuse such a negative text if it came back unchanged.
    EXPECT_EQ(AnalysisTextsFrom(doc).AnalyticalPoints, "-12");
}

TEST(ApplyParameters, KeepsARefusedAxisAndAppliesTheOthers) {
    Document doc;
    const AxisRange time = doc.TimeRange;
    ParametersTexts texts = ParametersTextsFrom(doc);
    // The maximum lacks its unit, so this axis alone is refused in the first call.
    texts.Time = {FixedText<21>("0"), FixedText<21>("100")};
    texts.Potential = {FixedText<21>("-500"), FixedText<21>("500 mV")};
    texts.Conductance = {FixedText<21>("0"), FixedText<21>("5 nS")};

    EXPECT_EQ(ApplyParameters(doc, texts), std::vector<int>{MessageTimeAxisError});
    EXPECT_EQ(doc.TimeRangeText().Max, "100 s");
    // Text and parsed range must stay in step, so a refusal keeps both.
    EXPECT_EQ(doc.TimeRange.Max, time.Max);
    EXPECT_EQ(doc.PotentialRangeText(), texts.Potential);
    EXPECT_EQ(doc.PotentialRange.UnitName, "mV");
    EXPECT_EQ(doc.ConductanceRangeText(), texts.Conductance);
    EXPECT_EQ(doc.ConductanceRange.Max, Real::Make(5 * Extended(Real::Make(1e-9L))));

    // The time texts still hold the bad maximum, so all three axes now fail: "500" has lost its
    // unit, and "0 nS" equals the minimum. What must survive are the values of the first call, not
    // the defaults.
    texts.Potential.Max.Set("500");
    texts.Conductance.Max.Set("0 nS");
    EXPECT_EQ(ApplyParameters(doc, texts),
              (std::vector<int>{MessageTimeAxisError, MessagePotentialAxisError,
                                MessageConductanceAxisError}));
    EXPECT_EQ(doc.PotentialRangeText().Max, "500 mV");
    EXPECT_EQ(doc.ConductanceRangeText().Max, "5 nS");
}

TEST(GraphSetupCopy, StoresOnlyTheFieldsTheDialogEdits) {
    GraphSettings settings;
    GraphSetupCopy copy = CopyGraphSetup(settings);
    EXPECT_EQ(copy.MarkStyle, MarkDot);
    EXPECT_EQ(copy.AxisParts, 10);
    EXPECT_EQ(copy.MarkLineColor, Rgb(128, 128, 128));

    copy.MarkStyle = MarkNone;
    copy.AxisParts = 4;
    copy.ResultLineColor = Rgb(1, 2, 3);
    copy.StartingLineColor = Rgb(4, 5, 6);
    copy.MarkLineColor = Rgb(7, 8, 9);
    copy.BackgroundColor = Rgb(10, 11, 12);
    copy.CustomColors[15] = Rgb(13, 14, 15);
    // Taken before the store and changed only in the edited fields. Comparing the whole structure
    // then also catches a store that touches any other setting.
    GraphSettings expected = settings;
    expected.MarkStyle = MarkNone;
    expected.AxisParts = 4;
    expected.ResultLineColor = Rgb(1, 2, 3);
    expected.StartingLineColor = Rgb(4, 5, 6);
    expected.MarkLineColor = Rgb(7, 8, 9);
    expected.BackgroundColor = Rgb(10, 11, 12);
    expected.CustomColors[15] = Rgb(13, 14, 15);
    StoreGraphSetup(copy, settings);
    EXPECT_EQ(settings, expected);
}

TEST(GraphSetupCopy, MarkTypeButtonsStandForTheirStyles) {
    const std::pair<int, std::int16_t> buttons[] = {
        {103, MarkNone}, {104, MarkDot}, {105, MarkDash}, {106, MarkSolid}};
    for (const auto& [button, style] : buttons) {
        EXPECT_EQ(MarkStyleButton(style), button);
        std::int16_t read = -1;
        ASSERT_TRUE(MarkStyleOfButton(button, read));
        EXPECT_EQ(read, style);
    }
    // Numbers without a button give 0, which is no button's identifier, so a damaged style selects
    // none of the four.
    for (std::int16_t style : {3, 4, 6, -1}) {
        EXPECT_EQ(MarkStyleButton(style), 0) << style;
    }
    // 102 and 107 lie just outside the row of buttons. A failed lookup must not write its output,
    // so the 9 has to survive both calls.
    std::int16_t untouched = 9;
    EXPECT_FALSE(MarkStyleOfButton(102, untouched));
    EXPECT_FALSE(MarkStyleOfButton(107, untouched));
    EXPECT_EQ(untouched, 9);
}

TEST(AcceptAxisParts, TakesTwoTo255) {
    // Here -1 marks a refusal and is also the starting value, so one comparison shows that a
    // refused text leaves the number alone. Leading blanks are skipped but a trailing one is
    // refused. In the last case 19 blanks and "25" are cut to 20 characters, which leaves "2", a
    // valid number.
    const std::pair<std::string_view, int> cases[] = {
        {"10", 10},
        {"2", 2},
        {"255", 255},
        {" $FF", 255},
        {"1", -1},
        {"256", -1},
        {"0", -1},
        {"", -1},
        {"abc", -1},
        {"10 ", -1},
        {"                   25", 2}, // 21 characters: the last one is dropped
    };
    for (const auto& [text, expected] : cases) {
        std::int16_t parts = -1;
        EXPECT_EQ(AcceptAxisParts(text, parts), expected != -1) << '"' << text << '"';
        EXPECT_EQ(parts, expected) << '"' << text << '"';
    }
}

TEST(StoreDescription, KeepsTheFirstThousandCharacters) {
    // One place is for the terminator, which leaves room for 1000 characters.
    FixedText<1001> description;
    StoreDescription("Line 1\r\nLine \xB1 2", description);
    EXPECT_EQ(description, "Line 1\r\nLine \xB1 2");

    // The cut takes no account of line ends: 999 letters and the carriage return fill the 1000
    // places, and the line feed is lost with the rest.
    const std::string longText = std::string(999, 'a') + "\r\n" + "rest";
    StoreDescription(longText, description);
    EXPECT_EQ(description, std::string(999, 'a') + "\r");
}

TEST(MessageText, HoldsTheTableAndNothingElse) {
    const std::pair<int, std::string_view> table[] = {
        {4, "Cannot write. Full disk."},
        {5, "Time axis error"},
        {9, "The time axis spans more than 16000 sampling periods."},
        {10, "Potential axis error"},
        {11, "Conductance axis error"},
        {14, "Invalid value of resistance"},
        {15, "Invalid value of point number"},
    };
    for (const auto& [code, text] : table) {
        // Must stop the test on failure, since reading an empty optional on the next line would be
        // undefined.
        ASSERT_TRUE(MessageText(code).has_value()) << code;
        EXPECT_EQ(*MessageText(code), text);
    }
    // Codes from the gaps and from both ends of the table have no text, and callers can tell this
    // from an empty message.
    for (int code : {0, 1, 3, 6, 12, 13, 16, 255}) {
        EXPECT_FALSE(MessageText(code).has_value()) << code;
    }
    EXPECT_EQ(MessageCaption, "Korvelin");
    // The axis dialogs have warnings of their own, apart from the coded table: for time the table
    // says "Time axis error".
    EXPECT_EQ(AxisDialogWarning(AxisKind::Time).Text, "Invalid value of time");
    EXPECT_EQ(AxisDialogWarning(AxisKind::Potential).Caption, "Potential axis");
    EXPECT_EQ(AxisDialogWarning(AxisKind::Conductance).Text, "Invalid value of conductance");
}

} // namespace
} // namespace korvelin
