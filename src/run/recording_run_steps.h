// The steps of the run of one recording, shared by the files that hold them: the run's state
// and what a step reports when it fails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "document/document.h"
#include "evaluation/averages.h"
#include "files/cpt/experiment_file.h"
#include "output/output_transaction.h"
#include "run/abf_reading.h"
#include "run/recording_run.h"
#include "run/run_options.h"

namespace korvelin::steps {

struct Failure {
    int Status;
    std::string Message;
    // Most messages begin with a name; those that begin with an option's name are the
    // program's own words, which the table writes without a guard.
    TextOrigin Start = TextOrigin::Outside;
};
using Step = std::optional<Failure>; // empty: the step succeeded

inline Failure Refused(std::string message, TextOrigin start = TextOrigin::Outside) {
    return {ExitRefused, std::move(message), start};
}
inline Failure FileFailure(std::string message, TextOrigin start = TextOrigin::Outside) {
    return {ExitFile, std::move(message), start};
}
inline std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}
inline std::string SystemReason(int error) {
    return std::generic_category().message(error);
}

// As the window starts: the record named by --settings, else korvelin.ini of the current
// directory when there is one, else the defaults; then the three axis ranges are parsed.
// `record` is the name of the record taken, empty for the defaults.
Step ReadStartSettingsInto(const RunOptions& o, Measurement& doc, std::string& record);

class RecordingRun {
public:
    RecordingRun(const RunOptions& options, PictureWriter* pictures, const RunContext& context)
        : o_(options), pictures_(pictures), context_(context),
          doc_(std::make_unique<Measurement>()) {}

    RecordingOutcome Outcome();

private:
    korvelin::Provenance Provenance() const;
    void Shown(const ShownResult& result) const;
    Step Steps();

    // In the order they run (run_files.cpp and recording_run.cpp).
    Step CheckOutputPaths();
    Step ReadStartSettings();
    Step ReadDataFile();
    Step ReadAbfSweep();
    Step ReadNwbSweep();
    Step KeepRecordingHeader();
    void HashExperimentFile(const std::filesystem::path& path, ReadResult read,
                            std::span<const std::uint8_t> image);
    Step ApplyCurrent();
    Step ApplyProtocolCurrent();
    Step ApplyAnalysisOptions();
    Step ApplyRangeOptions();
    Step CheckSettingsRecord();
    Step ReadIndexes();
    Step Evaluate();
    Step Average();
    Step Fourier();
    Step Export();
    Step WriteSettingsRecord();
    Step WriteSpectrum();
    Step Plot();
    Step Report();
    Step WriteNwb(const RecordingOutcome& outcome); // once the row stands

    Step ReadPointPair(const std::optional<TextPair>& pair, std::string_view option,
                       std::pair<int, int>& points) const;
    Step ReadSampleIndex(std::string_view text, std::string_view option, int& index) const;
    template <typename Draw>
    Step WriteOutput(const std::optional<std::string>& name, bool toStandardOutput, Draw draw);

    ResultRow Results() const;
    std::unique_lock<std::mutex> LockPictures() const;

    const RunOptions& o_;
    PictureWriter* pictures_;
    RunContext context_;
    std::unique_ptr<Measurement> doc_; // large: kept off the stack
    std::vector<OutputBytes> outputs_; // written together once every step has succeeded
    std::string printed_;              // what goes to the standard output, outputs named "-" too
    std::vector<std::string> notes_;   // said on standard error after a run that succeeded
    std::string fileTitle_;
    std::string settingsRecord_;         // the record the run started from; empty for the defaults
    std::string channel_;                // of an ABF or NWB recording, once chosen
    std::string currentSource_;          // "file", "option" or "protocol", once known
    std::unique_ptr<AbfReading> ownAbf_; // the sweep's file as this run read it itself
    const AbfReading* abf_ = nullptr;    // the sweep's file as read, for its protocol
    std::string recordingSha256_;
    std::optional<SettingsImage> startRecord_;
    std::optional<ExperimentHeader> readHeader_; // as read, for --nwb
    std::string spectrum_;
    std::vector<double> fourierConductances_;
    std::vector<std::string> fourierValues_; // as the result field shows them
    int evaluateAt_ = 0;
    std::pair<int, int> averagePoints_;
    std::pair<int, int> fourierPoints_;
    std::optional<AverageValues> averages_;
    int fourierLength_ = 0;
};

} // namespace korvelin::steps
