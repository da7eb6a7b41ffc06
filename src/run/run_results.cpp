// The values of a run that succeeded, and its row of the results table.
#include "document/windows_ansi.h"
#include "run/options_text.h"
#include "run/recording_run_steps.h"
#include "units/units.h"

namespace korvelin {
namespace steps {
namespace {

std::optional<Real> SampleTime(const Measurement& doc, int index) {
    return doc.Samples[static_cast<std::size_t>(index)].Time;
}

// The evaluation parsed the current and the resistance at its start (a text that does not
// parse kept the value before); without one, the texts stand for themselves.
void Settings(const Measurement& doc, bool evaluated, ResultRow& row) {
    row.Samples = static_cast<long long>(doc.Length());
    row.SamplingPeriod = doc.Header.SamplingPeriod;
    row.ReferencePoints = doc.GraphSettings.ReferencePoints;
    row.AnalyticalPoints = doc.GraphSettings.AnalyticalPoints;
    if (evaluated) {
        row.Resistance = doc.Resistance;
        row.Current = doc.Current;
        return;
    }
    if (Real ohms; ParseResistance(doc.GraphSettings.ResistanceText.View(), ohms)) {
        row.Resistance = ohms;
    }
    if (Real amperes; ParseCurrent(doc.Header.CurrentText.View(), amperes)) {
        row.Current = amperes;
    }
}

} // namespace

ResultRow RecordingRun::Results() const {
    const Measurement& doc = *doc_;
    const bool evaluated = o_.Evaluate.has_value();
    ResultRow row;
    Settings(doc, evaluated, row);
    if (evaluated) {
        row.EvaluateIndex = evaluateAt_;
        row.EvaluateTime = SampleTime(doc, evaluateAt_);
    }
    if (averages_) {
        const auto [from, to] = averagePoints_;
        row.AverageFromIndex = from;
        row.AverageToIndex = to;
        row.AverageFromTime = SampleTime(doc, from);
        row.AverageToTime = SampleTime(doc, to);
        row.PotentialMean = averages_->PotentialMean;
        row.PotentialDeviation = averages_->PotentialDeviation;
        // Without an evaluation every conductance is the 0 the file was read with.
        if (evaluated) {
            row.ConductanceMean = averages_->ConductanceMean;
            row.ConductanceDeviation = averages_->ConductanceDeviation;
        }
        row.AverageText = AnsiToUtf8(averages_->Text);
    }
    if (o_.Fourier) {
        row.FourierN = fourierLength_;
    }
    return row;
}

korvelin::Provenance RecordingRun::Provenance() const {
    return {recordingSha256_, startRecord_ ? Sha256Hex(*startRecord_) : std::string(),
            std::string(KorvelinVersion()), OptionsText(o_)};
}

void RecordingRun::Shown(const ShownResult& result) const {
    if (context_.Shown != nullptr) {
        context_.Shown->Shown(*doc_, result);
    }
}

} // namespace steps

namespace {

// The error, or the notes and remarks that qualify the values, joined by "; ".
std::string MessageOf(const RecordingOutcome& outcome) {
    if (outcome.Status != ExitOk) {
        return outcome.Message;
    }
    std::string message;
    for (const std::vector<std::string>* texts : {&outcome.Notes, &outcome.Remarks}) {
        for (const std::string& text : *texts) {
            message += (message.empty() ? "" : "; ") + text;
        }
    }
    return message;
}

} // namespace

// A qualified row is still "ok", so that filtering on the status keeps every row whose
// values stand; what qualifies them is in the message.
ResultRow RowOf(const std::string& recording, const RecordingOutcome& outcome) {
    ResultRow row = outcome.Status == ExitOk ? outcome.Row : ResultRow{};
    row.File = recording;
    row.Status = outcome.Status == ExitOk ? StatusOk : StatusFailed;
    row.Message = MessageOf(outcome);
    // The notes and remarks of a row that stands are the program's own words.
    row.MessageStart = outcome.Status == ExitOk ? TextOrigin::Program : outcome.MessageStart;
    row.Sweep = outcome.Sweep;
    row.Channel = outcome.Channel;
    row.RecordingSha256 = outcome.Provenance.RecordingSha256;
    row.SettingsSha256 = outcome.Provenance.SettingsSha256;
    row.KorvelinVersion = outcome.Provenance.Version;
    row.Options = outcome.Provenance.Options;
    // The current that the row's values rest on: none for a row that failed.
    row.CurrentSource = outcome.Status == ExitOk ? outcome.CurrentSource : std::string();
    return row;
}

} // namespace korvelin
