// One run of korvelin-batch, step by step in the fixed order of its options.
#include "batch_run.h"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>

#include "dialog_options.h"
#include "document/message_texts.h"
#include "document/settings_file.h"
#include "evaluation/averages.h"
#include "evaluation/conductance.h"
#include "evaluation/fourier.h"
#include "evaluation/reference_table.h"
#include "files/experiment_file.h"
#include "files/text_export.h"
#include "staged_outputs.h"

namespace korvelin::batch {
namespace {

namespace fs = std::filesystem;

struct Failure {
    int Status;
    std::string Message;
};
using Step = std::optional<Failure>; // empty: the step succeeded

Failure Refused(std::string message) {
    return {ExitRefused, std::move(message)};
}
Failure FileFailure(std::string message) {
    return {ExitFile, std::move(message)};
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string SystemReason(int error) {
    return std::generic_category().message(error);
}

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

class Run {
public:
    Run(const BatchOptions& options, PictureWriter* pictures)
        : o_(options), pictures_(pictures), doc_(std::make_unique<Document>()) {}

    int Execute(std::ostream& out, std::ostream& err) {
        const Step failure = Steps(out);
        if (failure) {
            err << "korvelin-batch: " << failure->Message << '\n';
            return failure->Status;
        }
        return ExitOk;
    }

private:
    Step Steps(std::ostream& out) {
        for (Step (Run::*step)() :
             {&Run::CheckOutputPaths, &Run::ReadStartSettings, &Run::ReadDataFile,
              &Run::ApplyAnalysisOptions, &Run::ApplyRangeOptions, &Run::ReadIndexes,
              &Run::Evaluate, &Run::Average, &Run::Fourier, &Run::Export, &Run::WriteSettingsRecord,
              &Run::Plot, &Run::Report}) {
            if (Step failure = (this->*step)()) {
                return failure;
            }
        }
        // What is printed goes first: a standard output that cannot be written (a closed
        // pipe, a full disk) then still leaves no file behind.
        out << printed_;
        out.flush();
        if (!out) {
            return FileFailure("Cannot write the standard output");
        }
        std::string error;
        if (!outputs_.Commit(error)) {
            return FileFailure(error);
        }
        return std::nullopt;
    }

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

    const BatchOptions& o_;
    PictureWriter* pictures_;
    std::unique_ptr<Document> doc_; // large: kept off the stack
    StagedOutputs outputs_;
    std::string printed_;
    std::string fileTitle_;
    int evaluateAt_ = 0;
    std::pair<int, int> averagePoints_;
    std::pair<int, int> fourierPoints_;
};

// --- Files in and out ----------------------------------------------------------------------

// Two outputs with one name would leave only the later one, and an output over the data file
// or over the settings it starts from would destroy what the run reads (writing the settings
// back over the record they came from is a wish, not a mistake).
Step Run::CheckOutputPaths() {
    struct Named {
        const std::optional<std::string>& Path;
        std::string_view Option;
    };
    const Named outputs[] = {{o_.Export, "--export"},
                             {o_.WriteSettings, "--write-settings"},
                             {o_.Plot, "--plot"},
                             {o_.Report, "--report"}};
    const auto same = [](const std::string& a, const std::string& b) {
        std::error_code ec;
        return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
    };
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        if (!outputs[i].Path) {
            continue;
        }
        const std::string& path = *outputs[i].Path;
        if (same(path, o_.DataFile)) {
            return Refused(std::string(outputs[i].Option) + " would overwrite the data file " +
                           o_.DataFile);
        }
        if (o_.SettingsFile && outputs[i].Option != "--write-settings" &&
            same(path, *o_.SettingsFile)) {
            return Refused(std::string(outputs[i].Option) + " would overwrite the settings file " +
                           *o_.SettingsFile);
        }
        for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
            if (outputs[j].Path && same(path, *outputs[j].Path)) {
                return Refused(std::string(outputs[i].Option) + " and " +
                               std::string(outputs[j].Option) + " name the same file " + path);
            }
        }
    }
    return std::nullopt;
}

// As the window starts: the record named by --settings, else korvelin.ini of the current
// directory when there is one, else the defaults; then the three axis ranges are parsed.
Step Run::ReadStartSettings() {
    std::error_code ec;
    doc_->StartDirectory = fs::current_path(ec).string();
    if (!o_.SettingsFile) {
        ReadSettings(*doc_, doc_->StartDirectory);
        doc_->ParseAllRanges();
        return std::nullopt;
    }
    const std::string& name = *o_.SettingsFile;
    if (fs::is_directory(name, ec)) {
        return FileFailure("Cannot read the settings file " + name + ": " + SystemReason(EISDIR));
    }
    std::ifstream file(name, std::ios::binary);
    if (!file) {
        return FileFailure("Cannot read the settings file " + name + ": " + SystemReason(errno));
    }
    SettingsImage image{};
    file.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (file.gcount() != static_cast<std::streamsize>(image.size())) {
        return FileFailure(name + " is not a settings record: it is shorter than " +
                           std::to_string(SettingsRecordSize) + " bytes");
    }
    DecodeSettings(image, doc_->Header, doc_->GraphSettings);
    doc_->ParseAllRanges();
    return std::nullopt;
}

// As the Open command reads the chosen file. The window shows a file that yields no samples
// as an empty plot; here it is an error, since nothing that follows could mean anything.
Step Run::ReadDataFile() {
    const fs::path path = o_.DataFile;
    fileTitle_ = path.filename().string();
    doc_->FileTitle.Set(fileTitle_);
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        return FileFailure("Cannot read " + o_.DataFile + ": " + SystemReason(EISDIR));
    }
    if (std::ifstream probe(path, std::ios::binary); !probe) {
        return FileFailure("Cannot read " + o_.DataFile + ": " + SystemReason(errno));
    }
    if (ReadExperimentFile(*doc_, path) != ReadResult::Ok) {
        return FileFailure(MalformedFileMessage(o_.DataFile));
    }
    return std::nullopt;
}

Step Run::Export() {
    if (!o_.Export) {
        return std::nullopt;
    }
    const fs::path target = *o_.Export;
    fs::path temporary;
    std::string error;
    if (!outputs_.Stage(target, temporary, error)) {
        return FileFailure(error);
    }
    const fs::path directory = target.parent_path().empty() ? "." : target.parent_path();
    switch (WriteExport(*doc_, temporary, FreeSpace(directory), error)) {
    case ExportResult::Written:
        break;
    case ExportResult::DiskFull:
        return FileFailure(std::string(*MessageText(MessageDiskFull)));
    case ExportResult::Failed:
        return FileFailure("Cannot write " + target.string() + ": " + error);
    }
    // As after Save as: the export's name is the one the report shows from now on.
    fileTitle_ = target.filename().string();
    doc_->FileTitle.Set(fileTitle_);
    doc_->ExportNamePending = false;
    return std::nullopt;
}

Step Run::WriteSettingsRecord() {
    if (!o_.WriteSettings) {
        return std::nullopt;
    }
    const fs::path target = *o_.WriteSettings;
    fs::path temporary;
    std::string error;
    if (!outputs_.Stage(target, temporary, error)) {
        return FileFailure(error);
    }
    const SettingsImage image = EncodeSettings(doc_->Header, doc_->GraphSettings);
    if (!WriteFileAtomically(temporary, image.data(), image.size(), error)) {
        return FileFailure("Cannot write " + target.string() + ": " + error);
    }
    return std::nullopt;
}

Step Run::Plot() {
    if (!o_.Plot) {
        return std::nullopt;
    }
    const fs::path target = *o_.Plot;
    fs::path temporary;
    std::string error;
    if (pictures_ == nullptr) {
        return FileFailure("This program cannot draw pictures");
    }
    if (!outputs_.Stage(target, temporary, error)) {
        return FileFailure(error);
    }
    if (!pictures_->WritePlot(*doc_, temporary, o_.PlotFormat, o_.Size.value_or(PictureSize{}),
                              error)) {
        return FileFailure("Cannot write " + target.string() + ": " + error);
    }
    return std::nullopt;
}

Step Run::Report() {
    if (!o_.Report) {
        return std::nullopt;
    }
    const fs::path target = *o_.Report;
    fs::path temporary;
    std::string error;
    if (pictures_ == nullptr) {
        return FileFailure("This program cannot draw pictures");
    }
    if (!outputs_.Stage(target, temporary, error)) {
        return FileFailure(error);
    }
    if (!pictures_->WriteReport(*doc_, fileTitle_, temporary, error)) {
        return FileFailure("Cannot write " + target.string() + ": " + error);
    }
    return std::nullopt;
}

// --- Dialogs and evaluations ----------------------------------------------------------------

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
Step Run::Evaluate() {
    if (!o_.Evaluate) {
        return std::nullopt;
    }
    Document& doc = *doc_;
    doc.FirstPickIndex = static_cast<std::int16_t>(evaluateAt_);
    doc.FirstPicked = true;
    doc.SecondPicked = false;
    doc.AnalysisPickIndex = doc.FirstPickIndex;
    BuildReferenceTable(doc, doc.FirstPickIndex);
    SilentConductanceRun silent;
    ComputeConductance(doc, silent);
    doc.CurveRestart = true;
    return std::nullopt;
}

Step Run::Average() {
    if (!o_.Average) {
        return std::nullopt;
    }
    const std::optional<std::string> text =
        ComputeAverages(*doc_, averagePoints_.first, averagePoints_.second);
    if (!text) {
        return Refused("--average: the averages of these samples are beyond the stored range");
    }
    printed_ += ResultTextInUtf8(*text);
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
    return std::nullopt;
}

} // namespace

int RunBatch(const BatchOptions& options, PictureWriter* pictures, std::ostream& out,
             std::ostream& err) {
    return Run(options, pictures).Execute(out, err);
}

std::string ResultTextInUtf8(std::string_view ansi) {
    std::string text;
    text.reserve(ansi.size() + 4);
    for (const char ch : ansi) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            text += ch;
        } else if (byte >= 0xA0) {
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        } else {
            text += '?';
        }
    }
    return text;
}

} // namespace korvelin::batch
