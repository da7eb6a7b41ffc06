// The text export: building the text byte for byte and writing it safely.
#include "files/text_export.h"

#include <algorithm>
#include <limits>
#include <span>

#include "document/message_texts.h"
#include "document/settings_file.h"
#include "numeric/number_text.h"
#include "output/output_io.h"

namespace korvelin {
namespace {

constexpr int FieldWidth = 6;
constexpr std::size_t MaxFieldLength = 20;
static_assert(FixedPointRoom >= static_cast<int>(MaxFieldLength));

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

// Writes the quotient in the column's unit as AxisValueText writes it with the column's
// decimals, right-aligned in its field and cut after 20 characters; returns the field's end.
// `at` has FixedPointRoom characters of room.
char* WriteField(char* at, Extended quotient, int decimals) {
    char* end = WriteFixedPointText(at, quotient, decimals, FieldWidth);
    if (end == nullptr) { // beyond the integer path: rare, and cut anyway
        const std::string slow = FixedPointText(quotient, decimals);
        const std::string_view cut = std::string_view(slow).substr(0, MaxFieldLength);
        end = at;
        for (std::size_t i = cut.size(); i < static_cast<std::size_t>(FieldWidth); ++i) {
            *end++ = ' ';
        }
        end = std::copy(cut.begin(), cut.end(), end);
    }
    return std::min(end, at + MaxFieldLength);
}

// Samples are divided a block at a time before their texts are written: reading the bits of
// an x87 result right after it was stored stalls, reading them a block later does not.
constexpr std::size_t Block = 64;
// The longest sample line: three cut fields, two tabs, CR LF.
constexpr std::size_t MaxLineLength = 3 * MaxFieldLength + 4;

} // namespace

std::string BuildExportText(const Measurement& document) {
    const ColumnUnit time = UnitOf(document.TimeRange, "s", 1);
    const ColumnUnit potential = UnitOf(document.PotentialRange, "V", 0);
    const ColumnUnit conductance = UnitOf(document.ConductanceRange, "S", 0);

    std::string text;
    text += "Korvelin\r\n";
    text += "Time\tPotent.\tConduc.\r\n";
    text.append("[").append(time.Axis.UnitName.View()).append("]\t[");
    text.append(potential.Axis.UnitName.View()).append("]\t[");
    text.append(conductance.Axis.UnitName.View()).append("]\r\n");
    const Extended factors[3] = {time.Axis.UnitFactor, potential.Axis.UnitFactor,
                                 conductance.Axis.UnitFactor};
    const std::span<const Sample> samples = document.Samples;
    // The lines are written straight into room for the longest ones, then the text is cut to
    // what was written.
    const std::size_t head = text.size();
    text.resize(head + samples.size() * MaxLineLength + FixedPointRoom);
    char* out = text.data() + head;
    Extended quotients[Block][3];
    for (std::size_t first = 0; first < samples.size(); first += Block) {
        const std::size_t count = std::min(Block, samples.size() - first);
        for (std::size_t k = 0; k < count; ++k) {
            const Sample& s = samples[first + k];
            quotients[k][0] = Extended(s.Time) / factors[0];
            quotients[k][1] = Extended(s.Potential) / factors[1];
            quotients[k][2] = Extended(s.Conductance) / factors[2];
        }
        for (std::size_t k = 0; k < count; ++k) {
            out = WriteField(out, quotients[k][0], time.Decimals);
            *out++ = '\t';
            out = WriteField(out, quotients[k][1], potential.Decimals);
            *out++ = '\t';
            out = WriteField(out, quotients[k][2], conductance.Decimals);
            *out++ = '\r';
            *out++ = '\n';
        }
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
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
    std::string reason;
    return FreeSpace(directory, reason);
}

std::optional<std::uintmax_t> FreeSpace(const std::filesystem::path& directory,
                                        std::string& reason) {
    std::error_code error;
    const auto info = std::filesystem::space(directory.empty() ? "." : directory, error);
    if (error) {
        reason = error.message();
        return std::nullopt;
    }
    if (info.available == static_cast<std::uintmax_t>(-1)) {
        reason = "the free space cannot be known";
        return std::nullopt;
    }
    return info.available;
}

ExportRoom CheckExportRoom(const std::filesystem::path& target, std::size_t sampleCount) {
    ExportRoom room;
    if (IsWrittenInPlace(target)) {
        room.Free = std::numeric_limits<std::uintmax_t>::max();
        room.Enough = true;
        return room;
    }
    room.Free = FreeSpace(FolderWritten(target), room.Reason);
    room.Enough = EnoughSpaceForExport(sampleCount, room.Free);
    return room;
}

std::string ExportRoomRefusal(const std::filesystem::path& target, const ExportRoom& room) {
    if (!room.Free) {
        return "Cannot write " + target.string() + ": " + room.Reason;
    }
    return std::string(*MessageText(MessageDiskFull));
}

std::string ProposedExportName(std::string_view fileTitle) {
    std::string_view name = fileTitle.substr(0, fileTitle.find('.'));
    std::string proposed(name.substr(0, 8));
    proposed += ".txt";
    return proposed;
}

ExportResult WriteExport(const Measurement& document, const std::filesystem::path& path,
                         std::optional<std::uintmax_t> freeBytes, std::string& error) {
    if (!EnoughSpaceForExport(document.Length(), freeBytes)) {
        return ExportResult::DiskFull;
    }
    const std::string text = BuildExportText(document);
    if (!WriteFileAtomically(path, text.data(), text.size(), error)) {
        return ExportResult::Failed;
    }
    return ExportResult::Written;
}

} // namespace korvelin
