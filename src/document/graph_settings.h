// GraphSettings: the 303-byte block of graph, page and evaluation settings that follows the
// header in the settings record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "document/colour.h"
#include "numeric/fixed_text.h"
#include "numeric/real.h"
#include "units/units.h"

namespace korvelin {

// Pen styles of the partition lines, as stored in MarkStyle.
enum : std::int16_t { MarkSolid = 0, MarkDash = 1, MarkDot = 2, MarkNone = 5 };

// What a Shift+click evaluates: the command numbers of the Options menu.
enum : std::int16_t { EvaluateAverages = 301, EvaluateFourier = 302 };

// A printer font description of 50 bytes: five signed 16-bit values, eight bytes, and a
// 32-byte zero-terminated face name.
struct LogFont {
    static constexpr std::size_t Size = 50;
    std::int16_t Height = 12; // hundredths of an inch on the report page
    std::int16_t Width = 0;
    std::int16_t Escapement = 0;
    std::int16_t Orientation = 0;
    std::int16_t Weight = 0;
    std::uint8_t Italic = 0;
    std::uint8_t Underline = 0;
    std::uint8_t StrikeOut = 0;
    std::uint8_t CharSet = 0;
    std::uint8_t OutPrecision = 3;  // stroke precision
    std::uint8_t ClipPrecision = 2; // stroke precision
    std::uint8_t Quality = 2;       // proof quality
    std::uint8_t PitchAndFamily = 0;
    FixedText<32> FaceName = FixedText<32>("Times New Roman");

    static LogFont Decode(const std::uint8_t* bytes);
    void Encode(std::uint8_t* bytes) const;
    friend bool operator==(const LogFont&, const LogFont&) = default;
};

struct GraphSettings {
    static constexpr std::size_t Size = 303;

    std::int16_t MarkStyle = MarkDot;                     //   0 (751 in the settings record)
    std::int16_t AxisParts = 10;                          //   2
    Colour ResultLineColor = Rgb(255, 0, 0);              //   4: conductance curve
    Colour StartingLineColor = Rgb(0, 0, 255);            //   8: potential curve
    Colour MarkLineColor = Rgb(128, 128, 128);            //  12: zero and partition lines
    Colour BackgroundColor = Rgb(255, 255, 255);          //  16: inside of the plot frame
    std::array<Colour, 16> CustomColors = WhiteColours(); //  20: 64
    FixedText<68> FileDialogDir;                          //  84: 68
    Real FrameWidth = Real::Make(16);                     // 152: printed frame, cm
    Real FrameHeight = Real::Make(24);                    // 158
    Real MarginLeft = Real::Make(2);                      // 164
    Real MarginTop = Real::Make(1);                       // 170
    LogFont PrintFont;                                    // 176: 50
    Colour PrintFontColor = 0;                            // 226
    Colour PrintLineColor = 0;                            // 230
    std::int16_t EvaluationOption = EvaluateAverages;     // 234
    RangeTexts ConductanceRangeText{FixedText<21>("0"), FixedText<21>("10 nS")}; // 236: 2 x 21
    FixedText<21> ResistanceText = FixedText<21>("10 G");                        // 278
    std::int16_t ReferencePoints = 7;                                            // 299
    std::int16_t AnalyticalPoints = 7;                                           // 301

    static GraphSettings Defaults() { return GraphSettings(); }
    static GraphSettings Decode(const std::uint8_t* bytes); // reads Size bytes
    void Encode(std::uint8_t* bytes) const;                 // writes Size bytes

    friend bool operator==(const GraphSettings&, const GraphSettings&) = default;

private:
    static std::array<Colour, 16> WhiteColours() {
        std::array<Colour, 16> c{};
        c.fill(Rgb(255, 255, 255));
        return c;
    }
};

// A settings file is taken as it is, so it may hold values that no dialog produces. These
// give the value to draw or compute with: the stored one where it is harmless, otherwise the
// default. The stored value itself is kept, so that writing the settings changes nothing.
std::int16_t UsableAxisParts(const GraphSettings& g);        // 1 or more, else 10
std::int16_t UsableMarkStyle(const GraphSettings& g);        // solid, dash, dot or none, else dot
std::int16_t UsableReferencePoints(const GraphSettings& g);  // 3 or more, else 7
std::int16_t UsableAnalyticalPoints(const GraphSettings& g); // 3 or more, else 7
Real UsableFrameWidth(const GraphSettings& g);               // 1 cm or more, else 16
Real UsableFrameHeight(const GraphSettings& g);              // 1 cm or more, else 24

} // namespace korvelin
