// One run of korvelin-batch, step by step in the fixed order of its options: the run
// itself, the dialogs' options, the evaluation, the averages and the Fourier values.
#include <charconv>

#include "batch_run_steps.h"
#include "dialog_options.h"
#include "output/output_registry.h"
#include "document/windows_ansi.h"
#include "evaluation/averages.h"
#include "evaluation/conductance.h"
#include "evaluation/fourier.h"
#include "evaluation/left_click.h"
#include "files/result_table.h"

namespace korvelin::batch {
namespace {

// A sample index as the status row shows it: decimal digits, counted from 0.
std::optional<int> ReadIndex(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text[0] == '-' || error != std::errc{} ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

int Run::Execute(std::ostream& out, std::ostream& err) {
    const RecordingOutcome outcome = Outcome(out);
    if (outcome.Status != ExitOk) {
        err << "korvelin-batch: " << outcome.Message << '\n';
        return outcome.Status;
    }
    for (const std::string& note : outcome.Notes) {
        err << "korvelin-batch: note: " << note << '\n';
    }
    return ExitOk;
}

RecordingOutcome Run::Outcome(std::ostream& out) {
    RecordingOutcome outcome;
    if (const Step failure = Steps(out)) {
        outcome.Status = failure->Status;
        outcome.Message = failure->Message;
        return outcome;
    }
    outcome.Notes = notes_;
    outcome.Row = Results();
    if (o_.Average && !o_.Evaluate) {
        outcome.Remarks.push_back("--average without --evaluate: no conductance is computed, so "
                                  "its mean and deviation are left empty");
    }
    if (o_.Fourier && !o_.Evaluate) {
        outcome.Remarks.push_back("--fourier without --evaluate: no conductance is computed, so "
                                  "the transform is that of zeros");
    }
    return outcome;
}

Step Run::Steps(std::ostream& out) {
    for (Step (Run::*step)() :
         {&Run::CheckOutputPaths, &Run::ReadStartSettings, &Run::ReadDataFile,
          &Run::ApplyAnalysisOptions, &Run::ApplyRangeOptions, &Run::ReadIndexes, &Run::Evaluate,
          &Run::Average, &Run::Fourier, &Run::Export, &Run::WriteSettingsRecord,
          &Run::WriteSpectrum, &Run::Plot, &Run::Report}) {
        if (Step failure = (this->*step)()) {
            return failure;
        }
    }
    return WriteOutputs(out);
}

Step Run::WriteOutputs(std::ostream& out) {
    // What is printed goes first: a standard output that cannot be written (a closed pipe,
    // a full disk) then still leaves no file behind.
    out << printed_;
    out.flush();
    if (!out) {
        return FileFailure("Cannot write the standard output");
    }
    std::string error;
    if (!WriteOutputsTogether(outputs_, error)) {
        return FileFailure(error);
    }
    return std::nullopt;
}

Step Run::ApplyAnalysisOptions() {
    if (std::optional<std::string> refused = batch::ApplyAnalysisOptions(*doc_, o_)) {
        return Refused(*refused);
    }
    return std::nullopt;
}

Step Run::ApplyRangeOptions() {
    if (std::optional<std::string> refused = batch::ApplyRangeOptions(*doc_, o_)) {
        return Refused(*refused);
    }
    return std::nullopt;
}

Step Run::ReadSampleIndex(std::string_view text, std::string_view option, int& index) const {
    const int count = static_cast<int>(doc_->Samples.size());
    const std::optional<int> value = ReadIndex(text);
    if (!value) {
        return Refused(std::string(option) + ": invalid sample index " + Quoted(text));
    }
    if (*value >= count) {
        return Refused(std::string(option) + ": sample " + std::string(text) +
                       (count == 0 ? std::string(" is outside the samples: the file holds none")
                                   : " is outside the samples 0 to " + std::to_string(count - 1)));
    }
    index = *value;
    return std::nullopt;
}

Step Run::ReadPointPair(const std::optional<TextPair>& pair, std::string_view option,
                        std::pair<int, int>& points) const {
    if (Step failure = ReadSampleIndex(pair->first, option, points.first)) {
        return failure;
    }
    if (Step failure = ReadSampleIndex(pair->second, option, points.second)) {
        return failure;
    }
    if (points.first == points.second) {
        // A second pick on the first point's own sample evaluates nothing.
        return Refused(std::string(option) + ": the two points are the same sample");
    }
    return std::nullopt;
}

// Every index is checked before anything is computed, so that a mistyped one costs nothing.
Step Run::ReadIndexes() {
    if (o_.Evaluate) {
        if (Step failure = ReadSampleIndex(*o_.Evaluate, "--evaluate", evaluateAt_)) {
            return failure;
        }
    }
    if (o_.Average) {
        if (Step failure = ReadPointPair(o_.Average, "--average", averagePoints_)) {
            return failure;
        }
    }
    if (o_.Fourier) {
        if (Step failure = ReadPointPair(o_.Fourier, "--fourier", fourierPoints_)) {
            return failure;
        }
        const auto [first, second] = fourierPoints_;
        if (FourierLength(first, second, static_cast<int>(doc_->Samples.size())) == 0) {
            return Refused("--fourier: no sample follows the first point " + std::to_string(first));
        }
    }
    return std::nullopt;
}

// What a Ctrl+click on sample K computes: the point becomes the first pick, the reference
// table is built at it and the conductance of every sample follows, with nothing drawn.
// The window shows whatever came of it without a word; here a run that computes nothing is
// refused, and results that rest on a table not built, or that stop at a failed fit, are the
// window's results with a note on standard error, so that a script does not take them for
// a full evaluation.
Step Run::Evaluate() {
    if (!o_.Evaluate) {
        return std::nullopt;
    }
    Document& doc = *doc_;
    doc.FirstPickIndex = static_cast<std::int16_t>(evaluateAt_);
    doc.FirstPicked = true;
    doc.SecondPicked = false;
    SilentConductanceRun silent;
    const auto [tableBuilt, run] = EvaluateConductanceAt(doc, doc.FirstPickIndex, silent);
    const std::string at = "--evaluate: at sample " + std::to_string(evaluateAt_);
    if (run.End == ConductanceRunEnd::NotRun) {
        return Refused(at + " nothing is computed: it lies among the first half of the "
                            "analytical points");
    }
    if (!tableBuilt) {
        notes_.push_back(at + " the reference table cannot be built in full (too near an end "
                              "for the reference points, or a fit failed); the conductance uses "
                              "it as it stands");
    }
    if (constexpr int lastReference = ReferenceTableSize - 1; evaluateAt_ > lastReference) {
        notes_.push_back(at + " the reference stretch ends at sample " +
                         std::to_string(lastReference) + ", where the reference table ends");
    }
    if (run.End == ConductanceRunEnd::FitFailed) {
        notes_.push_back("--evaluate: the local fit failed at sample " +
                         std::to_string(run.Computed) +
                         "; it and the samples after it keep their conductance");
    }
    return std::nullopt;
}

Step Run::Average() {
    if (!o_.Average) {
        return std::nullopt;
    }
    averages_ = ComputeAverageValues(*doc_, averagePoints_.first, averagePoints_.second);
    if (!averages_) {
        return Refused("--average: the averages of these samples are beyond the stored range");
    }
    printed_ += AnsiToUtf8(averages_->Text);
    printed_ += '\n';
    return std::nullopt;
}

Step Run::Fourier() {
    if (!o_.Fourier) {
        return std::nullopt;
    }
    const std::vector<std::string> values =
        ComputeFourier(*doc_, fourierPoints_.first, fourierPoints_.second);
    if (values.empty()) {
        return Refused("--fourier: the transform of these samples is beyond the stored range");
    }
    for (const std::string& value : values) {
        printed_ += value;
        printed_ += '\n';
    }
    fourierLength_ = static_cast<int>(values.size());
    if (o_.Spectrum) {
        spectrum_ = SpectrumTable(*doc_, fourierLength_, TableFormatFor(*o_.Spectrum));
    }
    return std::nullopt;
}

RecordingOutcome RunRecording(const BatchOptions& options, PictureWriter* pictures,
                              const RunContext& context, std::ostream& out) {
    return Run(options, pictures, context).Outcome(out);
}

int RunBatch(const BatchOptions& options, PictureWriter* pictures, std::ostream& out,
             std::ostream& err) {
    // An interrupted run leaves no file of its own behind and every target as it was.
    UndoPendingOutputsOnSignals();
    return Run(options, pictures).Execute(out, err);
}

} // namespace korvelin::batch
