// The values of a settings record judged by the dialogs' rules.
#include "document/settings_check.h"

#include <memory>

#include "document/dialog_rules.h"
#include "document/message_texts.h"

namespace korvelin {
namespace {

// "Invalid value of resistance: \"\"", as the dialog's message and the value it refuses.
std::string Refusal(std::string_view message, std::string_view value) {
    return std::string(message) + ": \"" + std::string(value) + "\"";
}

std::string_view MessageOf(int code) {
    return MessageText(code).value_or("Refused");
}

// Each Analysis field on its own, on an analysis with the defaults, so that the code found
// belongs to that field.
void CheckAnalysisFields(const GraphSettings& settings, std::vector<std::string>& refused) {
    const auto probe = std::make_unique<Analysis>();
    probe->GraphSettings = settings;
    const AnalysisTexts record = AnalysisTextsFrom(*probe);
    FixedText<21> AnalysisTexts::*const fields[] = {&AnalysisTexts::Resistance,
                                                    &AnalysisTexts::ReferencePoints,
                                                    &AnalysisTexts::AnalyticalPoints};
    for (const auto field : fields) {
        const auto fresh = std::make_unique<Analysis>();
        AnalysisTexts texts = AnalysisTextsFrom(*fresh);
        texts.*field = record.*field;
        const std::vector<int> codes = ApplyAnalysis(*fresh, texts);
        if (!codes.empty()) {
            refused.push_back(Refusal(MessageOf(codes.front()), (record.*field).View()));
        }
    }
}

} // namespace

std::vector<std::string> RefusedSettingsValues(const GraphSettings& settings) {
    std::vector<std::string> refused;
    CheckAnalysisFields(settings, refused);
    RangeTexts texts;
    AxisRange range;
    const RangeTexts& conductance = settings.ConductanceRangeText;
    if (!AcceptAxisTexts(AxisKind::Conductance, conductance.Min.View(), conductance.Max.View(),
                         texts, range)) {
        refused.push_back(Refusal(MessageOf(MessageConductanceAxisError), conductance.Min.View()) +
                          " \"" + std::string(conductance.Max.View()) + "\"");
    }
    std::int16_t parts = 0;
    if (!AcceptAxisParts(std::to_string(settings.AxisParts), parts)) {
        refused.push_back(Refusal(AxisPartsWarning.Text, std::to_string(settings.AxisParts)));
    }
    return refused;
}

} // namespace korvelin
