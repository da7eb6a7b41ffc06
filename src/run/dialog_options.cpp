// The Analysis and Parameters options, one field at a time through the dialogs' own rules.
#include "run/dialog_options.h"

#include <memory>
#include <vector>

#include "document/dialog_rules.h"
#include "document/message_texts.h"

namespace korvelin {
namespace {

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string MessageFor(int code) {
    return std::string(MessageText(code).value_or("Refused"));
}

// Confirms the dialog with `edit` applied to the fields as they stand. Whether the given
// value is refused depends on its text alone, so it is judged first on a measurement with the
// defaults, where every other field passes: a damaged settings record may hold refused values
// in fields that were not given, and their codes must neither be blamed on the given value
// nor hide its own. Confirming the unchanged fields then stores what they already hold.
template <typename Part, typename Texts, typename Edit>
std::optional<int> ApplyField(Measurement& doc, Texts (*from)(const Part&),
                              std::vector<int> (*apply)(Part&, const Texts&), Edit edit) {
    const auto probe = std::make_unique<Measurement>();
    Texts probeTexts = from(*probe);
    edit(probeTexts);
    const std::vector<int> codes = apply(*probe, probeTexts);
    if (!codes.empty()) {
        return codes.front();
    }
    Texts texts = from(doc);
    edit(texts);
    apply(doc, texts);
    return std::nullopt;
}

// The dialogs' edits take at most 20 characters; a longer text could not have been typed,
// and cutting it would store a value nobody gave.
bool Fits(std::string_view text) {
    return text.size() <= DialogTextLength;
}

std::string TooLong(int code) {
    return MessageFor(code) + ": longer than " + std::to_string(DialogTextLength) + " characters";
}

template <typename Edit>
std::optional<std::string> ApplyAnalysisField(Measurement& doc, const std::string& text,
                                              int refusedCode, Edit edit) {
    if (!Fits(text)) {
        return TooLong(refusedCode);
    }
    if (const std::optional<int> code = ApplyField(doc, AnalysisTextsFrom, ApplyAnalysis, edit)) {
        return MessageFor(*code) + ": " + Quoted(text);
    }
    return std::nullopt;
}

std::optional<std::string> ApplyRange(Measurement& doc, const std::optional<TextPair>& pair,
                                      RangeTexts AxisTexts::*axis, int refusedCode) {
    if (!pair) {
        return std::nullopt;
    }
    if (!Fits(pair->first) || !Fits(pair->second)) {
        return TooLong(refusedCode);
    }
    const auto edit = [&](ParametersTexts& texts) {
        (texts.*axis).Min.Set(pair->first);
        (texts.*axis).Max.Set(pair->second);
    };
    if (ApplyField(doc, ParametersTextsFrom, ApplyParameters, edit)) {
        return MessageFor(refusedCode) + ": " + Quoted(pair->first) + " " + Quoted(pair->second);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> ApplyAnalysisOptions(Measurement& doc, const RunOptions& options) {
    if (options.Resistance) {
        const auto edit = [&](AnalysisTexts& t) { t.Resistance.Set(*options.Resistance); };
        if (auto refused =
                ApplyAnalysisField(doc, *options.Resistance, MessageInvalidResistance, edit)) {
            return refused;
        }
    }
    if (options.ReferencePoints) {
        const auto edit = [&](AnalysisTexts& t) {
            t.ReferencePoints.Set(*options.ReferencePoints);
        };
        if (auto refused = ApplyAnalysisField(doc, *options.ReferencePoints,
                                              MessageInvalidPointNumber, edit)) {
            return refused;
        }
    }
    if (options.AnalyticalPoints) {
        const auto edit = [&](AnalysisTexts& t) {
            t.AnalyticalPoints.Set(*options.AnalyticalPoints);
        };
        if (auto refused = ApplyAnalysisField(doc, *options.AnalyticalPoints,
                                              MessageInvalidPointNumber, edit)) {
            return refused;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ApplyRangeOptions(Measurement& doc, const RunOptions& options) {
    if (auto refused = ApplyRange(doc, options.TimeRange, &AxisTexts::Time, MessageTimeAxisError)) {
        return refused;
    }
    if (auto refused = ApplyRange(doc, options.PotentialRange, &AxisTexts::Potential,
                                  MessagePotentialAxisError)) {
        return refused;
    }
    return ApplyRange(doc, options.ConductanceRange, &AxisTexts::Conductance,
                      MessageConductanceAxisError);
}

} // namespace korvelin
