// The run of one recording, step by step in the fixed order of its options: the run
// itself, the dialogs' options, the evaluation, the averages and the Fourier values.
#include <charconv>
#include <new>
#include <ostream>

#include "document/windows_ansi.h"
#include "evaluation/averages.h"
#include "evaluation/conductance.h"
#include "evaluation/fourier.h"
#include "files/abf/abf_file.h"
#include "interaction/left_click.h"
#include "interaction/picking.h"
#include "results/result_table.h"
#include "results/run_notes.h"
#include "run/dialog_options.h"
#include "run/recording_list.h"
#include "run/recording_run_steps.h"
#include "units/units.h"

namespace korvelin {
namespace steps {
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

RecordingOutcome Failed(RecordingOutcome outcome, const Failure& failure) {
    outcome.Status = failure.Status;
    outcome.Message = failure.Message;
    outcome.MessageStart = failure.Start;
    return outcome;
}

} // namespace

RecordingOutcome RecordingRun::Outcome() {
    RecordingOutcome outcome;
    const Step failure = Steps();
    if (HasSweeps(o_.DataFile)) {
        outcome.Sweep = static_cast<long long>(o_.Sweep) + 1;
        outcome.Channel = channel_;
    }
    outcome.CurrentSource = currentSource_;
    outcome.Provenance = Provenance();
    outcome.StartRecord = startRecord_;
    if (failure) {
        return Failed(std::move(outcome), *failure);
    }
    if (context_.Shown != nullptr) {
        context_.Shown->Finished(*doc_);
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
    if (const Step nwbFailure = WriteNwb(outcome)) {
        return Failed(std::move(outcome), *nwbFailure);
    }
    outcome.FourierConductances = std::move(fourierConductances_);
    outcome.FourierValues = std::move(fourierValues_);
    outcome.Printed = std::move(printed_);
    outcome.Outputs = std::move(outputs_);
    if (context_.KeepDocument) {
        outcome.Evaluated = std::move(doc_);
    }
    return outcome;
}

Step RecordingRun::Steps() {
    for (Step (RecordingRun::*step)() :
         {&RecordingRun::CheckOutputPaths, &RecordingRun::ReadStartSettings,
          &RecordingRun::ReadDataFile, &RecordingRun::KeepRecordingHeader,
          &RecordingRun::ApplyCurrent, &RecordingRun::ApplyAnalysisOptions,
          &RecordingRun::ApplyRangeOptions, &RecordingRun::CheckSettingsRecord,
          &RecordingRun::ReadIndexes, &RecordingRun::ApplyProtocolCurrent, &RecordingRun::Evaluate,
          &RecordingRun::Average, &RecordingRun::Fourier, &RecordingRun::Export,
          &RecordingRun::WriteSettingsRecord, &RecordingRun::WriteSpectrum, &RecordingRun::Plot,
          &RecordingRun::Report}) {
        if (Step failure = (this->*step)()) {
            return failure;
        }
    }
    return std::nullopt;
}

Step RecordingRun::ApplyAnalysisOptions() {
    if (std::optional<std::string> refused = korvelin::ApplyAnalysisOptions(*doc_, o_)) {
        return Refused(*refused);
    }
    return std::nullopt;
}

Step RecordingRun::ApplyRangeOptions() {
    if (std::optional<std::string> refused = korvelin::ApplyRangeOptions(*doc_, o_)) {
        return Refused(*refused);
    }
    return std::nullopt;
}

// A sample number counted from 0, or a time with a unit: the sample a click at that time
// picks, the first or the last for a time beyond either end.
Step RecordingRun::ReadSampleIndex(std::string_view text, std::string_view option,
                                   int& index) const {
    const int count = static_cast<int>(doc_->Length());
    const std::optional<int> value = ReadIndex(text);
    Real time;
    if (!value && !ParseTime(text, time)) {
        return Refused(std::string(option) + ": invalid sample index " + Quoted(text),
                       TextOrigin::Program);
    }
    const std::string given = value ? "sample " + std::string(text) : "time " + Quoted(text);
    if (count == 0 || (value && *value >= count)) {
        return Refused(std::string(option) + ": " + given +
                           (count == 0
                                ? std::string(" is outside the samples: the file holds none")
                                : " is outside the samples 0 to " + std::to_string(count - 1)),
                       TextOrigin::Program);
    }
    index = value ? *value : PickSampleAt(*doc_, time);
    return std::nullopt;
}

Step RecordingRun::ReadPointPair(const std::optional<TextPair>& pair, std::string_view option,
                                 std::pair<int, int>& points) const {
    if (Step failure = ReadSampleIndex(pair->first, option, points.first)) {
        return failure;
    }
    if (Step failure = ReadSampleIndex(pair->second, option, points.second)) {
        return failure;
    }
    if (points.first == points.second) {
        // A second pick on the first point's own sample evaluates nothing.
        return Refused(std::string(option) + ": the two points are the same sample",
                       TextOrigin::Program);
    }
    return std::nullopt;
}

// Every index is checked before anything is computed, so that a mistyped one costs nothing.
Step RecordingRun::ReadIndexes() {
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
        if (FourierLength(first, second, static_cast<int>(doc_->Length())) == 0) {
            return Refused("--fourier: no sample follows the first point " + std::to_string(first),
                           TextOrigin::Program);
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
Step RecordingRun::Evaluate() {
    if (!o_.Evaluate) {
        return std::nullopt;
    }
    Measurement& doc = *doc_;
    SilentConductanceRun silent;
    const Sample before = doc.Samples[static_cast<std::size_t>(evaluateAt_)];
    const auto [tableBuilt, run] = EvaluateConductanceAt(doc, evaluateAt_, silent);
    const ShownConductanceRun shown{evaluateAt_, before, tableBuilt, run};
    Shown(shown);
    const std::vector<RunNote> notes = ConductanceRunNotes(doc, shown);
    if (run.End == ConductanceRunEnd::NotRun) {
        return Refused(NoteText(notes.front(), NoteReader::Batch), TextOrigin::Program);
    }
    for (std::string& text : NoteTexts(notes, NoteReader::Batch)) {
        notes_.push_back(std::move(text));
    }
    return std::nullopt;
}

Step RecordingRun::Average() {
    if (!o_.Average) {
        return std::nullopt;
    }
    averages_ = ComputeAverageValues(*doc_, averagePoints_.first, averagePoints_.second);
    if (!averages_) {
        return Refused("--average: the averages of these samples are beyond the stored range",
                       TextOrigin::Program);
    }
    Shown(ShownAverages{averagePoints_.first, averagePoints_.second, *averages_});
    printed_ += AnsiToUtf8(averages_->Text);
    printed_ += '\n';
    return std::nullopt;
}

Step RecordingRun::Fourier() {
    if (!o_.Fourier) {
        return std::nullopt;
    }
    fourierValues_ = ComputeFourier(*doc_, fourierPoints_.first, fourierPoints_.second);
    const std::vector<std::string>& values = fourierValues_;
    if (values.empty()) {
        return Refused("--fourier: the transform of these samples is beyond the stored range",
                       TextOrigin::Program);
    }
    for (const std::string& value : values) {
        printed_ += value;
        printed_ += '\n';
    }
    fourierLength_ = static_cast<int>(values.size());
    const auto [first, second] = fourierPoints_;
    fourierConductances_ = FourierConductances(*doc_, first, second);
    if (context_.Shown != nullptr) {
        const auto slots = doc_->FourierBuffer.begin() + 1;
        Shown(ShownFourier{fourierPoints_.first, fourierPoints_.second, fourierLength_,
                           values.back(), std::vector<Real>(slots, slots + 2 * fourierLength_)});
    }
    if (o_.Spectrum) {
        spectrum_ = SpectrumTable(RealSpectrum(fourierConductances_, doc_->Header.SamplingPeriod),
                                  TableFormatFor(*o_.Spectrum));
    }
    return std::nullopt;
}

} // namespace steps

RecordingOutcome RunRecording(const RunOptions& options, PictureWriter* pictures,
                              const RunContext& context) {
    return steps::RecordingRun(options, pictures, context).Outcome();
}

std::string ExceptionReason(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
        return "there is not enough memory for it";
    }
    return e.what();
}

void DeliverOutcome(RecordingOutcome& outcome, std::ostream& out) {
    if (outcome.Status != ExitOk) {
        return;
    }
    // What is printed goes first: a standard output that cannot be written (a closed pipe,
    // a full disk) then still leaves no file behind.
    out << outcome.Printed;
    out.flush();
    std::string error;
    if (!out) {
        error = "Cannot write the standard output";
    } else if (WriteOutputsTogether(outcome.Outputs, error)) {
        return;
    }
    outcome.Status = ExitFile;
    outcome.Message = std::move(error);
}

} // namespace korvelin
