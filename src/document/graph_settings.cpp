// GraphSettings and LogFont: the byte codecs (offsets within the 303-byte block).
#include "document/graph_settings.h"

#include "document/byte_codec.h"

namespace korvelin {

using namespace bytes;

// Moves the graph settings and the printer font in them between structs and fixed byte offsets.
// Decode takes stored numbers without checking them, and Encode writes them back at the same
// offsets, so a change to one needs the same change in the other. The Usable functions stand
// between such raw values and the code that draws or computes: they return a substitute and leave
// the stored field alone.
LogFont LogFont::Decode(const std::uint8_t* b) {
    LogFont f;
    f.Height = ReadI16(b + 0);
    f.Width = ReadI16(b + 2);
    f.Escapement = ReadI16(b + 4);
    f.Orientation = ReadI16(b + 6);
    f.Weight = ReadI16(b + 8);
    f.Italic = b[10];
    f.Underline = b[11];
    f.StrikeOut = b[12];
    f.CharSet = b[13];
    f.OutPrecision = b[14];
    f.ClipPrecision = b[15];
    f.Quality = b[16];
    f.PitchAndFamily = b[17];
    f.FaceName = FixedText<32>::Read(b + 18);
    return f;
}

void LogFont::Encode(std::uint8_t* b) const {
    WriteI16(b + 0, Height);
    WriteI16(b + 2, Width);
    WriteI16(b + 4, Escapement);
    WriteI16(b + 6, Orientation);
    WriteI16(b + 8, Weight);
    b[10] = Italic;
    b[11] = Underline;
    b[12] = StrikeOut;
    b[13] = CharSet;
    b[14] = OutPrecision;
    b[15] = ClipPrecision;
    b[16] = Quality;
    b[17] = PitchAndFamily;
    FaceName.Write(b + 18);
}

GraphSettings GraphSettings::Decode(const std::uint8_t* b) {
    GraphSettings g;
    g.MarkStyle = ReadI16(b + 0);
    g.AxisParts = ReadI16(b + 2);
    g.ResultLineColor = ReadU32(b + 4);
    g.StartingLineColor = ReadU32(b + 8);
    g.MarkLineColor = ReadU32(b + 12);
    g.BackgroundColor = ReadU32(b + 16);
    // Sixteen colours of 4 bytes fill offsets 20 to 83, so the directory text starts at 84.
    for (std::size_t i = 0; i < g.CustomColors.size(); ++i) {
        g.CustomColors[i] = ReadU32(b + 20 + 4 * i);
    }
    g.FileDialogDir = FixedText<68>::Read(b + 84);
    g.FrameWidth = Real::FromBytes(b + 152);
    g.FrameHeight = Real::FromBytes(b + 158);
    g.MarginLeft = Real::FromBytes(b + 164);
    g.MarginTop = Real::FromBytes(b + 170);
    // The font takes its 50 bytes from 176 to 225 and counts its own offsets from 0.
    g.PrintFont = LogFont::Decode(b + 176);
    g.PrintFontColor = ReadU32(b + 226);
    g.PrintLineColor = ReadU32(b + 230);
    g.EvaluationOption = ReadI16(b + 234);
    g.ConductanceRangeText.Min = FixedText<21>::Read(b + 236);
    g.ConductanceRangeText.Max = FixedText<21>::Read(b + 257);
    g.ResistanceText = FixedText<21>::Read(b + 278);
    g.ReferencePoints = ReadI16(b + 299);
    g.AnalyticalPoints = ReadI16(b + 301);
    return g;
}

void GraphSettings::Encode(std::uint8_t* b) const {
    WriteI16(b + 0, MarkStyle);
    WriteI16(b + 2, AxisParts);
    WriteU32(b + 4, ResultLineColor);
    WriteU32(b + 8, StartingLineColor);
    WriteU32(b + 12, MarkLineColor);
    WriteU32(b + 16, BackgroundColor);
    for (std::size_t i = 0; i < CustomColors.size(); ++i) {
        WriteU32(b + 20 + 4 * i, CustomColors[i]);
    }
    FileDialogDir.Write(b + 84);
    FrameWidth.ToBytes(b + 152);
    FrameHeight.ToBytes(b + 158);
    MarginLeft.ToBytes(b + 164);
    MarginTop.ToBytes(b + 170);
    // The nested block must keep its size of 50 bytes, or it would run into the font colour at
    // 226.
    PrintFont.Encode(b + 176);
    WriteU32(b + 226, PrintFontColor);
    WriteU32(b + 230, PrintLineColor);
    WriteI16(b + 234, EvaluationOption);
    ConductanceRangeText.Min.Write(b + 236);
    ConductanceRangeText.Max.Write(b + 257);
    ResistanceText.Write(b + 278);
    WriteI16(b + 299, ReferencePoints);
    // The last field takes bytes 301 and 302, which completes the 303-byte block.
    WriteI16(b + 301, AnalyticalPoints);
}

// Zero and negative counts become 10. There is no upper limit here: a stored 300 is returned as it
// is, although the dialog accepts no more than 255.
std::int16_t UsableAxisParts(const GraphSettings& g) {
    return g.AxisParts >= 1 ? g.AxisParts : 10;
}

// The valid styles are 0, 1, 2 and 5, so a plain range test would let 3 and 4 through.
std::int16_t UsableMarkStyle(const GraphSettings& g) {
    switch (g.MarkStyle) {
    case MarkSolid:
    case MarkDash:
    case MarkDot:
    case MarkNone:
        return g.MarkStyle;
    default:
        return MarkDot;
    }
}

// The limit of 3 is the same one the Analysis dialog applies; a stored 2 gives 7.
std::int16_t UsableReferencePoints(const GraphSettings& g) {
    return g.ReferencePoints >= 3 ? g.ReferencePoints : 7;
}

std::int16_t UsableAnalyticalPoints(const GraphSettings& g) {
    return g.AnalyticalPoints >= 3 ? g.AnalyticalPoints : 7;
}

// Exactly 1 cm is kept, while 0.5 gives the full default of 16, not the nearest allowed width.
Real UsableFrameWidth(const GraphSettings& g) {
    return g.FrameWidth >= 1 ? g.FrameWidth : Real::Make(16);
}

Real UsableFrameHeight(const GraphSettings& g) {
    return g.FrameHeight >= 1 ? g.FrameHeight : Real::Make(24);
}

} // namespace korvelin
