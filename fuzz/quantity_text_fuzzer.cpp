// Fuzz target: the quantity texts. The whole input is one text for the single-value readers
// (numbers, current, resistance, whole numbers, page lengths, the axis partition); its lines
// are the minimum and maximum texts for the range parsers and the four page lengths.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/dialog_rules.h"
#include "fuzz_check.h"
#include "numeric/number_text.h"
#include "units/page_lengths.h"
#include "units/units.h"
#include "units/whole_number.h"

namespace {

using namespace korvelin;

// Output variables are filled with this before a reader runs, so a refused text can be shown to
// have left them untouched. The value is a multiple of one half and so exact in binary, which
// makes comparing with == sound. It is also negative, so an accepted text that wrote nothing fails
// the later checks for a positive factor or a resistance of at least zero.
const Real Sentinel = Real::Make(-12345.5);

// The views point into the caller's text and must not outlive it. "1\n2" gives "1", "2" and two
// empty lines; whatever follows a fourth line break is dropped.
std::array<std::string_view, 4> Lines(std::string_view text) {
    std::array<std::string_view, 4> lines{};
    for (std::string_view& line : lines) {
        const std::size_t end = text.find('\n');
        line = text.substr(0, end);
        // Without the test for npos, end + 1 would wrap to 0 and the last line would be repeated
        // in the remaining places.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

// A number read back from its own 23-character exponent text is the same Real: 15 digits
// are more than a 40-bit significand needs. Values at the ends of the range are left out,
// where the text's last digit may cross the smallest or the largest Real.
void CheckNumber(std::string_view text) {
    Real value = Sentinel;
    if (!ReadNumber(text, value)) {
        KORVELIN_FUZZ_CHECK(value == Sentinel);
        return;
    }
    const Extended magnitude = std::fabs(Extended(value));
    // Zero lies below the lower bound too, but is let through to the round trip.
    if (magnitude != 0 && (magnitude < 1e-37L || magnitude > 1e37L)) {
        return;
    }
    std::string exponent = ExponentText(value);
    KORVELIN_FUZZ_CHECK(exponent.size() == 23);
    // A blank in the first place counts towards the 23 characters, but is taken off before the
    // text is read back.
    if (exponent[0] == ' ') {
        exponent.erase(0, 1);
    }
    Real again;
    KORVELIN_FUZZ_CHECK(ReadNumber(exponent, again));
    KORVELIN_FUZZ_CHECK(again == value);
}

void CheckRange(std::string_view minText, std::string_view maxText, UnitTable table) {
    AxisRange range;
    range.Min = range.Max = range.UnitFactor = Sentinel;
    // 9 is above the limit of 4 checked below, so a parser that accepts the texts without setting
    // the decimals is caught.
    range.Decimals = 9;
    range.UnitName.Set("sentinel");
    if (!ParseRange(minText, maxText, table, range)) {
        KORVELIN_FUZZ_CHECK(range.Min == Sentinel && range.Max == Sentinel);
        KORVELIN_FUZZ_CHECK(range.UnitFactor == Sentinel && range.Decimals == 9);
        KORVELIN_FUZZ_CHECK(range.UnitName == "sentinel");
        return;
    }
    // Only equal ends are ruled out here; a minimum above the maximum passes.
    KORVELIN_FUZZ_CHECK(range.Min != range.Max);
    KORVELIN_FUZZ_CHECK(range.Decimals <= 4);
    KORVELIN_FUZZ_CHECK(range.UnitFactor > Real());
    KORVELIN_FUZZ_CHECK(!range.UnitName.Empty());
    for (const Real value : {range.Min, range.Max}) {
        KORVELIN_FUZZ_CHECK(!AxisValueText(value, range).empty());
        // One decimal more than the range's own, so up to 5, must still give a text.
        KORVELIN_FUZZ_CHECK(!AxisValueText(value, range, range.Decimals + 1).empty());
        KORVELIN_FUZZ_CHECK(!AxisQuantityText(value, range).empty());
    }
}

// Only accepted texts are checked, for fitting the dialog's length; a refusal passes whatever it
// leaves behind.
void CheckAxisTexts(std::string_view minText, std::string_view maxText) {
    for (const AxisKind kind : {AxisKind::Time, AxisKind::Potential, AxisKind::Conductance}) {
        RangeTexts texts;
        AxisRange range;
        if (AcceptAxisTexts(kind, minText, maxText, texts, range)) {
            KORVELIN_FUZZ_CHECK(texts.Min.View().size() <= DialogTextLength);
            KORVELIN_FUZZ_CHECK(texts.Max.View().size() <= DialogTextLength);
        }
    }
}

void CheckWholeNumber(std::string_view text) {
    const int value = ReadWholeNumber(text);
    KORVELIN_FUZZ_CHECK(value >= -32768 && value <= 32767);
    KORVELIN_FUZZ_CHECK(ReadWholeNumber(" " + std::string(text)) == value);
    if (value != 0) {
        KORVELIN_FUZZ_CHECK(ReadWholeNumber(std::to_string(value)) == value);
    }
    // -7 lies outside 2 to 255, so an untouched value cannot pass for an accepted one.
    std::int16_t parts = -7;
    if (AcceptAxisParts(text, parts)) {
        KORVELIN_FUZZ_CHECK(parts >= 2 && parts <= 255);
    } else {
        KORVELIN_FUZZ_CHECK(parts == -7);
    }
}

void CheckSingleValues(std::string_view text) {
    Real amperes = Sentinel;
    if (!ParseCurrent(text, amperes)) {
        KORVELIN_FUZZ_CHECK(amperes == Sentinel);
    }
    Real ohms = Sentinel;
    if (ParseResistance(text, ohms)) {
        KORVELIN_FUZZ_CHECK(ohms >= Real());
    } else {
        KORVELIN_FUZZ_CHECK(ohms == Sentinel);
    }
    // This reader reports no refusal, so whatever it returns, even for an empty or unreadable
    // text, must be printable.
    KORVELIN_FUZZ_CHECK(!PageLengthText(ReadPageLength(text)).empty());
}

void CheckPageLengths(const std::array<std::string_view, 4>& lines) {
    // The frame starts at 16 by 24, and no texts, empty ones included, may bring either side below
    // 1.
    PageLengths lengths{Real::Make(16), Real::Make(24), Real::Make(2), Real::Make(1)};
    ApplyPageLengthTexts(lines, lengths);
    KORVELIN_FUZZ_CHECK(lengths.FrameWidth >= Real::Make(1));
    KORVELIN_FUZZ_CHECK(lengths.FrameHeight >= Real::Make(1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckNumber(text);
    CheckSingleValues(text);
    CheckWholeNumber(text);

    const std::array<std::string_view, 4> lines = Lines(text);
    // The same two lines go through each unit table, so one input tries a unit both where it
    // belongs and where it may not.
    for (const UnitTable table :
         {TimeUnits(), PotentialUnits(), ConductanceUnits(), CurrentUnits(), ResistanceUnits()}) {
        CheckRange(lines[0], lines[1], table);
    }
    CheckAxisTexts(lines[0], lines[1]);
    CheckPageLengths(lines);
    return 0;
}
