// The text export: building the text byte for byte and writing it safely.
#include "files/text_export.h"

#include <limits>

#include "document/settings_file.h"

namespace korvelin {
namespace {

constexpr std::size_t FieldWidth = 6;
constexpr std::size_t MaxFieldLength = 20;

// The base unit an axis falls back to when its range texts never parsed (a damaged settings
// file): its factor is then 0, and values are written in base units with four decimals
// instead of as quotients by zero.
struct ColumnUnit {
    AxisRange Axis;
    int Decimals;
};

ColumnUnit UnitOf(const AxisRange& axis, std::string_view baseName, int extraDecimals) {
    if (axis.UnitFactor != 0) {
        return {axis, axis.Decimals + extraDecimals};
    }
    AxisRange base = axis;
    base.UnitFactor = Real::Make(1);
    base.UnitName.Set(baseName);
    return {base, 4 + extraDecimals};
}

void AppendField(std::string& out, Extended value, const ColumnUnit& unit) {
    out += ExportField(AxisValueText(value, unit.Axis, unit.Decimals));
}

} // namespace

std::string ExportField(std::string_view numberText) {
    std::string field;
    if (numberText.size() < FieldWidth) {
        field.assign(FieldWidth - numberText.size(), ' ');
    }
    field.append(numberText.substr(0, MaxFieldLength));
    return field;
}

std::string BuildExportText(const Document& document) {
    const ColumnUnit time = UnitOf(document.TimeRange, "s", 1);
    const ColumnUnit potential = UnitOf(document.PotentialRange, "V", 0);
    const ColumnUnit conductance = UnitOf(document.ConductanceRange, "S", 0);

    std::string text;
    text.reserve(64 + document.Samples.size() * 24);
    text += "Korvelin\r\n";
    text += "Time\tPotent.\tConduc.\r\n";
    text.append("[").append(time.Axis.UnitName.View()).append("]\t[");
    text.append(potential.Axis.UnitName.View()).append("]\t[");
    text.append(conductance.Axis.UnitName.View()).append("]\r\n");
    for (const Sample& s : document.Samples) {
        AppendField(text, s.Time, time);
        text += '\t';
        AppendField(text, s.Potential, potential);
        text += '\t';
        AppendField(text, s.Conductance, conductance);
        text += "\r\n";
    }
    return text;
}

bool EnoughSpaceForExport(std::size_t sampleCount, std::optional<std::uintmax_t> freeBytes) {
    if (!freeBytes) {
        return false;
    }
    constexpr std::uintmax_t Largest = std::numeric_limits<std::uintmax_t>::max();
    if (sampleCount > (Largest - 1000) / 18) {
        return false; // more than any file system can have free
    }
    return std::uintmax_t{18} * sampleCount + 1000 <= *freeBytes;
}

std::optional<std::uintmax_t> FreeSpace(const std::filesystem::path& directory) {
    std::error_code error;
    const auto info = std::filesystem::space(directory.empty() ? "." : directory, error);
    if (error || info.available == static_cast<std::uintmax_t>(-1)) {
        return std::nullopt;
    }
    return info.available;
}

std::string ProposedExportName(std::string_view fileTitle) {
    std::string_view name = fileTitle.substr(0, fileTitle.find('.'));
    std::string proposed(name.substr(0, 8));
    proposed += ".txt";
    return proposed;
}

ExportResult WriteExport(const Document& document, const std::filesystem::path& path,
                         std::optional<std::uintmax_t> freeBytes, std::string& error) {
    if (!EnoughSpaceForExport(document.Samples.size(), freeBytes)) {
        return ExportResult::DiskFull;
    }
    const std::string text = BuildExportText(document);
    if (!WriteFileAtomically(path, text.data(), text.size(), error)) {
        return ExportResult::Failed;
    }
    return ExportResult::Written;
}

} // namespace korvelin
