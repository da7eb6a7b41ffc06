// The steps of the run of one recording that read and write NWB files: a current-clamp
// series as the recording, and the recording with its evaluation as --nwb.
#include <cmath>

#include "files/nwb/nwb_image_helpers.h"
#include "files/nwb/nwb_reader.h"
#include "files/nwb/nwb_writer.h"
#include "results/result_table.h"
#include "run/nwb_reading.h"
#include "run/provenance.h"
#include "run/recording_run_steps.h"

namespace korvelin {
namespace steps {

namespace fs = std::filesystem;

// Series o_.Sweep of the file, as its order by sweep number gives them, with the hash of the
// very bytes it was read from: those of the file's one reading in a run over many. A series
// without a bias current takes --current, when given.
Step RecordingRun::ReadNwbSweep() {
    const std::string name = fs::path(o_.DataFile).filename().string();
    if (o_.Every != 1) {
        return Refused("--every: an NWB series is read whole", TextOrigin::Program);
    }
    NwbReading own;
    const NwbReading* reading = context_.Nwb;
    if (reading == nullptr) {
        own.Read(o_.DataFile);
        reading = &own;
    }
    if (context_.DataSha256 == nullptr) {
        recordingSha256_ = reading->Sha256();
    }
    if (!reading->Error().empty()) {
        return FileFailure(reading->Error());
    }
    const NwbContents& contents = reading->Contents();
    if (o_.Sweep >= contents.Series.size()) {
        return FileFailure(name + " has " + std::to_string(contents.Series.size()) +
                           " current-clamp series, so no sweep " + std::to_string(o_.Sweep + 1));
    }
    const NwbSeries& series = contents.Series[o_.Sweep];
    channel_ = series.Electrode;
    if (!o_.Channel.empty() && o_.Channel != series.Electrode) {
        return Refused("--channel: sweep " + std::to_string(o_.Sweep + 1) + " of " + name +
                           " is recorded on the electrode " + Quoted(series.Electrode),
                       TextOrigin::Program);
    }
    ExperimentData data;
    std::string error;
    // With --current, a series without a bias current takes 0 A, whose text --current replaces.
    const std::optional<double> missingBiasCurrent = o_.Current ? std::optional(0.0) : std::nullopt;
    if (!NwbExperimentData(contents, o_.Sweep, data, error, missingBiasCurrent)) {
        return FileFailure(name + ": " + error);
    }
    ApplyExperimentData(*doc_, std::move(data));
    return std::nullopt;
}

// The header as read, before any option changes it: what the NWB file holds.
Step RecordingRun::KeepRecordingHeader() {
    if (o_.Nwb) {
        readHeader_ = doc_->Header;
    }
    return std::nullopt;
}

// Made once the row stands.
Step RecordingRun::WriteNwb(const RecordingOutcome& outcome) {
    if (!o_.Nwb) {
        return std::nullopt;
    }
    std::string bytes;
    std::string error;
    if (!MakeEvaluatedNwb({*readHeader_, o_.DataFile, o_.Sweep, channel_}, *doc_, outcome, bytes,
                          error)) {
        return FileFailure("Cannot write " + *o_.Nwb + ": " + error);
    }
    outputs_.push_back({*o_.Nwb, std::move(bytes)});
    return std::nullopt;
}

} // namespace steps

// The file holds the row as the results table has it, with its provenance, and the settings
// record the run started from.
bool MakeEvaluatedNwb(const NwbSource& source, const Measurement& doc,
                      const RecordingOutcome& outcome, std::string& bytes, std::string& error) {
    NwbRecordingFile file;
    file.Sweeps.push_back(
        {static_cast<std::uint32_t>(source.Sweep + 1), ExperimentData{doc.Samples, source.Header}});
    if (!source.Channel.empty()) {
        file.Electrode = source.Channel;
    }
    NwbEvaluation evaluation;
    evaluation.Conductance.reserve(doc.Samples.size());
    for (const Sample& sample : doc.Samples) {
        evaluation.Conductance.push_back(static_cast<double>(Extended(sample.Conductance)));
    }
    const std::vector<std::string> cells = ResultRowCells(RowOf(source.DataFile, outcome));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        evaluation.Row.emplace_back(ResultTableColumns[i], cells[i]);
    }
    if (outcome.StartRecord) {
        evaluation.SettingsRecord.assign(outcome.StartRecord->begin(), outcome.StartRecord->end());
    }
    file.Evaluation = std::move(evaluation);
    std::vector<std::uint8_t> image;
    if (!MakeNwbImageOnHelper(file, image, error)) {
        return false;
    }
    bytes.assign(reinterpret_cast<const char*>(image.data()), image.size());
    return true;
}
} // namespace korvelin
