// The steps of one korvelin-batch run, shared by the files that hold them: the run's state
// and what a step reports when it fails.
#pragma once

#include <memory>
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
#include "document/output_transaction.h"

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
    Run(const BatchOptions& options, PictureWriter* pictures)
        : o_(options), pictures_(pictures), doc_(std::make_unique<Document>()) {}

    int Execute(std::ostream& out, std::ostream& err);

private:
    Step Steps(std::ostream& out);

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
    Step Plot();
    Step Report();

    Step ReadPointPair(const std::optional<TextPair>& pair, std::string_view option,
                       std::pair<int, int>& points) const;
    Step ReadSampleIndex(std::string_view text, std::string_view option, int& index) const;
    template <typename Draw>
    Step WriteOutput(const std::optional<std::string>& name, bool toStandardOutput, Draw draw);

    const BatchOptions& o_;
    PictureWriter* pictures_;
    std::unique_ptr<Document> doc_;    // large: kept off the stack
    std::vector<OutputBytes> outputs_; // written together once every step has succeeded
    std::string printed_;              // what goes to the standard output, outputs named "-" too
    std::string notes_;                // said on standard error after a run that succeeded
    std::string fileTitle_;
    int evaluateAt_ = 0;
    std::pair<int, int> averagePoints_;
    std::pair<int, int> fourierPoints_;
};

} // namespace korvelin::batch
