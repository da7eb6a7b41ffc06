// The window's results as options of korvelin-batch, and their provenance columns.
#include "run/window_options.h"

#include <variant>

#include "document/windows_ansi.h"
#include "run/options_text.h"
#include "run/provenance.h"

namespace korvelin {

void LogProvenance::Started(const SettingsImage& record) {
    start_ = record;
    ExperimentHeader header;
    DecodeSettings(record, header, startGraph_);
}

void LogProvenance::RecordingOpened(const std::filesystem::path& path) {
    std::string error;
    if (!FileSha256(path, recordingSha256_, error)) {
        recordingSha256_.clear();
    }
    evaluation_.reset();
}

RunOptions LogProvenance::DialogOptions(const Document& doc) const {
    RunOptions options;
    const GraphSettings& now = doc.GraphSettings;
    if (now.ResistanceText.View() != startGraph_.ResistanceText.View()) {
        options.Resistance = AnsiToUtf8(now.ResistanceText.View());
    }
    if (now.ReferencePoints != startGraph_.ReferencePoints) {
        options.ReferencePoints = std::to_string(now.ReferencePoints);
    }
    if (now.AnalyticalPoints != startGraph_.AnalyticalPoints) {
        options.AnalyticalPoints = std::to_string(now.AnalyticalPoints);
    }
    return options;
}

RunOptions LogProvenance::OptionsFor(const Document& doc, const ShownResult& result) {
    if (const auto* run = std::get_if<ShownConductanceRun>(&result)) {
        evaluation_ = DialogOptions(doc);
        evaluation_->Evaluate = std::to_string(run->Pick);
        return *evaluation_;
    }
    RunOptions options = evaluation_ ? *evaluation_ : DialogOptions(doc);
    if (const auto* averages = std::get_if<ShownAverages>(&result)) {
        options.Average =
            TextPair{std::to_string(averages->First), std::to_string(averages->Second)};
    } else if (const auto* fourier = std::get_if<ShownFourier>(&result)) {
        options.Fourier = TextPair{std::to_string(fourier->First), std::to_string(fourier->Second)};
    }
    return options;
}

void LogProvenance::Describe(const Document& doc, const ShownResult& result, ResultsLogRow& row) {
    SetResultsLogCell(row, "recording_sha256", recordingSha256_);
    SetResultsLogCell(row, "settings_sha256", start_ ? Sha256Hex(*start_) : std::string());
    SetResultsLogCell(row, "korvelin_version", std::string(KorvelinVersion()));
    SetResultsLogCell(row, "options", OptionsText(OptionsFor(doc, result)));
    row.StartRecord = start_;
}

} // namespace korvelin
