// The report's text block, built from the Document's texts as they are stored.
#include "print/report_text.h"

#include <string_view>

namespace korvelin {

namespace {

// Joins the document's stored texts and its two point counts into one string, line by line in a
// fixed order. ReportText sets that order and leaves the three axis ranges to AddRange, which
// appends to the same string.
constexpr std::string_view LineEnd = "\r\n";

// The name brings its own colon and space, so a line reads "Time axis: ", a tab, the minimum, " ..
// " and the maximum.
void AddRange(std::string& text, std::string_view name, const RangeTexts& range) {
    text.append(name).append("\t");
    text.append(range.Min.View()).append(" .. ").append(range.Max.View()).append(LineEnd);
}

} // namespace

std::string ReportText(const Document& document) {
    const GraphSettings& g = document.GraphSettings;
    std::string text;
    text.append("File: ").append(document.FileTitle.View()).append(LineEnd);
    text.append(document.DescriptionText.View()).append(LineEnd);
    text.append("Resistance: \t").append(g.ResistanceText.View()).append(LineEnd);
    text.append("Reference points: \t").append(std::to_string(g.ReferencePoints)).append(LineEnd);
    text.append("Analytical points: \t").append(std::to_string(g.AnalyticalPoints)).append(LineEnd);
    AddRange(text, "Time axis: ", document.TimeRangeText());
    AddRange(text, "Potential axis: ", document.PotentialRangeText());
    AddRange(text, "Conductance axis: ", document.ConductanceRangeText());
    return text;
}

} // namespace korvelin
