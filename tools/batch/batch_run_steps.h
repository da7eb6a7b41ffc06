// The steps of one korvelin-batch run, shared by the files that hold them: the run's state
// and what a step reports when it fails.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "batch_options.h"
#include "batch_run.h"
#include "document/document.h"
#include "output/output_transaction.h"
#include "evaluation/averages.h"

namespace korvelin::batch {

struct Failure {
    int Status;
    std::string Message;
};
using Step = std::optional<Failure>; // empty: the step succeeded

inline Failure Refused(std::string message) {
    return {ExitRefused, std::move(message)};
}
inline Failure FileFailure(std::string message) {
    return {ExitFile, std::move(message)};
}
inline std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}
inline std::string SystemReason(int error) {
    return std::generic_category().message(error);
}

class Run {
public:
    Run(const BatchOptions& options, PictureWriter* pictures, const RunContext& context = {})
        : o_(options), pictures_(pictures), context_(context), doc_(std::make_unique<Document>()) {}

    int Execute(std::ostream& out, std::ostream& err);
    RecordingOutcome Outcome(std::ostream& out);

private:
    Step Steps(std::ostream& out);
    Step WriteOutputs(std::ostream& out);

    // In the order they run (run_files.cpp and batch_run.cpp).
    Step CheckOutputPaths();
    Step ReadStartSettings();
    Step ReadDataFile();
    Step ApplyAnalysisOptions();
    Step ApplyRangeOptions();
    Step ReadIndexes();
    Step Evaluate();
    Step Average();
    Step Fourier();
    Step Export();
    Step WriteSettingsRecord();
    Step WriteSpectrum();
    Step Plot();
    Step Report();

    Step ReadPointPair(const std::optional<TextPair>& pair, std::string_view option,
                       std::pair<int, int>& points) const;
    Step ReadSampleIndex(std::string_view text, std::string_view option, int& index) const;
    template <typename Draw>
    Step WriteOutput(const std::optional<std::string>& name, bool toStandardOutput, Draw draw);

    ResultRow Results() const;
    std::unique_lock<std::mutex> LockPictures() const;

    const BatchOptions& o_;
    PictureWriter* pictures_;
    RunContext context_;
    std::unique_ptr<Document> doc_;    // large: kept off the stack
    std::vector<OutputBytes> outputs_; // written together once every step has succeeded
    std::string printed_;              // what goes to the standard output, outputs named "-" too
    std::vector<std::string> notes_;   // said on standard error after a run that succeeded
    std::string fileTitle_;
    std::string spectrum_;
    int evaluateAt_ = 0;
    std::pair<int, int> averagePoints_;
    std::pair<int, int> fourierPoints_;
    std::optional<AverageValues> averages_;
    int fourierLength_ = 0;
};

} // namespace korvelin::batch
