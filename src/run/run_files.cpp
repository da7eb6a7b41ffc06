// The steps of the run of one recording that read and write files: the checks on the
// output names, the settings and the data file at the start, and the outputs at the end.
#include <cerrno>

#include "document/settings_check.h"
#include "document/settings_file.h"
#include "files/abf/abf_recording.h"
#include "files/cpt/experiment_file.h"
#include "files/nwb/nwb_reader.h"
#include "files/recording_checks.h"
#include "files/text_export.h"
#include "run/abf_reading.h"
#include "run/dialog_options.h"
#include "run/output_kinds.h"
#include "run/provenance.h"
#include "run/recording_run_steps.h"

namespace korvelin {
namespace steps {

namespace fs = std::filesystem;

// Two outputs with one name would leave only the later one, and an output over the data file
// or over the settings it starts from would destroy what the run reads (writing the settings
// back over the record they came from is a wish, not a mistake). "-" for the export, the
// pictures and the spectrum is the standard output, which only one of them can have.
Step RecordingRun::CheckOutputPaths() {
    const auto same = [](const std::string& a, const std::string& b) {
        std::error_code ec;
        return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
    };
    for (std::size_t i = 0; i < OutputKinds.size(); ++i) {
        const OutputKind& kind = OutputKinds[i];
        if (!(o_.*kind.Name)) {
            continue;
        }
        const std::string& path = *(o_.*kind.Name);
        const bool toStandardOutput = ToStandardOutput(kind, o_);
        if (!toStandardOutput && same(path, o_.DataFile)) {
            return Refused(std::string(kind.Option) + " would overwrite the data file " +
                               o_.DataFile,
                           TextOrigin::Program);
        }
        if (!toStandardOutput && o_.SettingsFile && kind.Name != &RunOptions::WriteSettings &&
            same(path, *o_.SettingsFile)) {
            return Refused(std::string(kind.Option) + " would overwrite the settings file " +
                               *o_.SettingsFile,
                           TextOrigin::Program);
        }
        for (std::size_t j = i + 1; j < OutputKinds.size(); ++j) {
            const OutputKind& other = OutputKinds[j];
            if (!(o_.*other.Name) || toStandardOutput != ToStandardOutput(other, o_)) {
                continue;
            }
            if (toStandardOutput || same(path, *(o_.*other.Name))) {
                return Refused(std::string(kind.Option) + " and " + std::string(other.Option) +
                                   " name the same file " + path,
                               TextOrigin::Program);
            }
        }
    }
    return std::nullopt;
}

// korvelin.ini of the current directory is taken as the window takes it: when it is missing
// or short the defaults stand. Only what would stop the window from starting (a FIFO, which
// it would wait on) is an error here.
Step ReadStartSettingsInto(const RunOptions& o, Measurement& doc, std::string& record) {
    std::error_code ec;
    record.clear();
    doc.Header = ExperimentHeader::Defaults();
    doc.GraphSettings = GraphSettings::Defaults();
    if (o.NoSettings) {
        doc.ParseRangesAfresh();
        return std::nullopt;
    }
    const bool given = o.SettingsFile.has_value();
    const std::string name = given ? *o.SettingsFile : std::string(SettingsFileName);
    if (given && fs::is_directory(name, ec)) {
        return FileFailure("Cannot read the settings file " + name + ": " + SystemReason(EISDIR));
    }
    SettingsImage image{};
    std::string reason;
    switch (ReadSettingsRecord(name, image, reason)) {
    case RecordRead::Taken:
        DecodeSettings(image, doc.Header, doc.GraphSettings);
        record = name;
        break;
    case RecordRead::NotRegular:
        if (!given && fs::is_directory(name, ec)) {
            break; // a folder of that name is no record, as for the window
        }
        return FileFailure(name + " is not a regular file");
    case RecordRead::Missing:
        if (given) {
            return FileFailure("Cannot read the settings file " + name + ": " +
                               SystemReason(ENOENT));
        }
        break;
    case RecordRead::Unreadable:
        if (given) {
            return FileFailure("Cannot read the settings file " + name + ": " + reason);
        }
        break;
    case RecordRead::Short:
        if (given) {
            return FileFailure(name + " is not a settings record: it is shorter than " +
                               std::to_string(SettingsRecordSize) + " bytes");
        }
        break;
    }
    doc.ParseRangesAfresh();
    return std::nullopt;
}

// A record whose values the dialogs refuse (damaged, or zero-filled) would give results that
// rest on values nobody chose: every conductance 0. The options have been applied by now, so
// a value the command line gives in place of the record's is not held against it.
Step RecordingRun::CheckSettingsRecord() {
    if (settingsRecord_.empty()) {
        return std::nullopt;
    }
    const std::vector<std::string> refused = RefusedSettingsValues(doc_->GraphSettings);
    if (refused.empty()) {
        return std::nullopt;
    }
    return Refused(RefusedRecordMessage(settingsRecord_, refused.front()));
}

// The record the run starts from is kept as it stands once read, whichever way it came:
// the same record has the same hash from --settings, korvelin.ini or the defaults.
Step RecordingRun::ReadStartSettings() {
    const StartSettings* start = context_.Start;
    if (start == nullptr) {
        if (Step failure = ReadStartSettingsInto(o_, *doc_, settingsRecord_)) {
            return failure;
        }
    } else {
        settingsRecord_ = start->Record;
        doc_->Header = start->Header;
        doc_->GraphSettings = start->Graph;
        doc_->ParseRangesAfresh();
    }
    startRecord_ = EncodeSettings(doc_->Header, doc_->GraphSettings);
    return std::nullopt;
}

// As the Open command reads the chosen file, with the window's messages. The window goes on
// with an empty plot; here it is an error, since nothing that follows could mean anything.
Step RecordingRun::ReadDataFile() {
    const fs::path path = o_.DataFile;
    // The hash is of the whole file, as sha256sum gives it; one that cannot be read has none,
    // and a recording the caller has hashed (or holds) has the hash the caller took.
    const bool hashHere = context_.DataSha256 == nullptr && context_.Data == nullptr;
    if (context_.DataSha256 != nullptr) {
        recordingSha256_ = *context_.DataSha256;
    }
    fileTitle_ = path.filename().string();
    if (context_.Data != nullptr) {
        ApplyExperimentData(*doc_, ExperimentData(*context_.Data));
        return std::nullopt;
    }
    if (HasAbfExtension(path)) {
        return ReadAbfSweep();
    }
    if (HasNwbExtension(path)) {
        return ReadNwbSweep();
    }
    std::string reason;
    std::vector<std::uint8_t> image;
    const ReadResult read = ReadExperimentFile(*doc_, path, reason, image);
    if (hashHere) {
        HashExperimentFile(path, read, image);
    }
    switch (read) {
    case ReadResult::Ok:
        return std::nullopt;
    case ReadResult::Unreadable: // a folder too
        if (reason == NotRegularFileReason) {
            return FileFailure(o_.DataFile + " is not a regular file");
        }
        return FileFailure(CannotOpenFileMessage(o_.DataFile) + " " + reason);
    case ReadResult::NoList:
    case ReadResult::Malformed:
        break;
    }
    return FileFailure(MalformedFileMessage(o_.DataFile));
}

// The bytes just read are the whole file unless the file is longer than any valid one; only
// then, or when nothing could be read, is the file read again for its hash.
void RecordingRun::HashExperimentFile(const fs::path& path, ReadResult read,
                                      std::span<const std::uint8_t> image) {
    if (read != ReadResult::Unreadable && image.size() <= LongestExperimentImage) {
        recordingSha256_ = Sha256Hex(image);
        return;
    }
    std::string unread;
    FileSha256(path, recordingSha256_, unread);
}

// One sweep of an ABF recording, as korvelin-make-cpt would write it without options, from
// the bytes that the recording's hash is taken of.
Step RecordingRun::ReadAbfSweep() {
    doc_->Samples.clear();
    const AbfReading* reading = context_.Abf;
    if (reading == nullptr) {
        ownAbf_ = std::make_unique<AbfReading>();
        ownAbf_->Read(o_.DataFile, {o_.Channel, o_.Sweep, o_.Every}, {o_.Sweep}, !o_.Current);
        reading = ownAbf_.get();
    }
    abf_ = reading;
    ExperimentData data;
    std::string error;
    const bool read = reading->Sweep(o_.Sweep, data, error); // the hash is known after it
    if (context_.DataSha256 == nullptr) {
        recordingSha256_ = reading->Sha256();
    }
    channel_ = reading->ChannelName();
    if (!read) {
        // The reader's messages begin with the file's name or with the program's own words
        // ("--channel: ...").
        const bool named = error.starts_with(fs::path(o_.DataFile).filename().string());
        return FileFailure(error, named ? TextOrigin::Outside : TextOrigin::Program);
    }
    ApplyExperimentData(*doc_, std::move(data));
    return std::nullopt;
}

// --current replaces the recording's measuring current. An ABF recording has none in its
// header, and the header's default would give conductances that rest on a current nobody
// chose: without --current it takes the protocol's, once the evaluated sample is known.
Step RecordingRun::ApplyCurrent() {
    if (!o_.Current) {
        if (HasAbfExtension(o_.DataFile)) {
            if (!o_.Evaluate) {
                return Refused(std::string(AbfCurrentMissing), TextOrigin::Program);
            }
            return std::nullopt;
        }
        currentSource_ = "file";
        return std::nullopt;
    }
    std::string error;
    if (!SetCurrentText("--current", *o_.Current, doc_->Header.CurrentText, error)) {
        return Refused(error, TextOrigin::Program); // "--current: ..."
    }
    currentSource_ = "option";
    return std::nullopt;
}

// The current of the step epoch that holds the evaluated sample, where the protocol states
// it beyond doubt; otherwise the row fails saying why. A recording the caller holds is the
// sweep of the file it names, read again here for its protocol and checked to be the same.
Step RecordingRun::ApplyProtocolCurrent() {
    if (o_.Current || !o_.Evaluate || !HasAbfExtension(o_.DataFile)) {
        return std::nullopt;
    }
    if (abf_ == nullptr) {
        ownAbf_ = std::make_unique<AbfReading>();
        ownAbf_->Read(o_.DataFile, {o_.Channel, o_.Sweep, o_.Every}, {o_.Sweep}, true);
        abf_ = ownAbf_.get();
        if (context_.DataSha256 != nullptr && *context_.DataSha256 != abf_->Sha256()) {
            return FileFailure(fs::path(o_.DataFile).filename().string() +
                               " changed since it was read, so its protocol is not the "
                               "recording's: give --current");
        }
    }
    const AbfProtocolCurrent current =
        abf_->ProtocolCurrent(o_.Sweep, static_cast<std::size_t>(evaluateAt_));
    std::string error;
    if (!current.Amperes ||
        !SetCurrentText("--current", current.Text, doc_->Header.CurrentText, error)) {
        return Refused("the protocol gives no measuring current for this sweep: " +
                           (current.Amperes ? error : current.Why) + "; give --current",
                       TextOrigin::Program);
    }
    currentSource_ = "protocol";
    return std::nullopt;
}

// Makes one output: `draw` fills its bytes and gives the failure, if any, that the run ends
// with. Where `toStandardOutput` allows it, "-" sends the bytes to the standard output after
// what the run prints; otherwise they are kept for the files written together at the end.
template <typename Draw>
Step RecordingRun::WriteOutput(const std::optional<std::string>& name, bool toStandardOutput,
                               Draw draw) {
    if (!name) {
        return std::nullopt;
    }
    const bool standardOutput = toStandardOutput && *name == StandardOutputName;
    std::string bytes;
    if (Step failure = draw(fs::path(*name), standardOutput, bytes)) {
        return failure;
    }
    if (standardOutput) {
        printed_ += bytes;
    } else {
        outputs_.push_back({*name, std::move(bytes)});
    }
    return std::nullopt;
}

namespace {

Failure CannotWrite(const fs::path& target, const std::string& error) {
    return FileFailure("Cannot write " + target.string() + ": " + error);
}

} // namespace

// The free space rule of the export holds for a file; a device, FIFO or the standard output
// keeps nothing on disk.
Step RecordingRun::Export() {
    return WriteOutput(
        o_.Export, true,
        [this](const fs::path& target, bool standardOutput, std::string& bytes) -> Step {
            if (!standardOutput) {
                const ExportRoom room = CheckExportRoom(target, doc_->Length());
                if (!room.Enough) {
                    return FileFailure(ExportRoomRefusal(target, room));
                }
            }
            bytes = BuildExportText(*doc_);
            // As after Save as: the export's name is the one the report shows from now on.
            // The standard output has no name to show.
            if (!standardOutput) {
                fileTitle_ = target.filename().string();
            }
            return std::nullopt;
        });
}

Step RecordingRun::WriteSettingsRecord() {
    return WriteOutput(
        o_.WriteSettings, false, [this](const fs::path&, bool, std::string& bytes) -> Step {
            const SettingsImage image = EncodeSettings(doc_->Header, doc_->GraphSettings);
            bytes.assign(reinterpret_cast<const char*>(image.data()), image.size());
            return std::nullopt;
        });
}

Step RecordingRun::WriteSpectrum() {
    return WriteOutput(o_.Spectrum, true, [this](const fs::path&, bool, std::string& bytes) {
        bytes = spectrum_;
        return Step();
    });
}

// Qt paints in any thread, one at a time here: its font and image caches are shared.
std::unique_lock<std::mutex> RecordingRun::LockPictures() const {
    if (context_.PictureLock == nullptr) {
        return {};
    }
    return std::unique_lock<std::mutex>(*context_.PictureLock);
}

Step RecordingRun::Plot() {
    if ((o_.Plot || o_.SvgPlot) && pictures_ == nullptr) {
        return FileFailure("This program cannot draw pictures");
    }
    const std::unique_lock<std::mutex> drawing = LockPictures();
    const std::pair<const std::optional<std::string>*, PictureFormat> plots[] = {
        {&o_.Plot, PictureFormat::Png}, {&o_.SvgPlot, PictureFormat::Svg}};
    for (const auto& plot : plots) {
        const PictureFormat format = plot.second;
        Step failure =
            WriteOutput(*plot.first, true,
                        [this, format](const fs::path& target, bool, std::string& bytes) -> Step {
                            std::string error;
                            if (!pictures_->DrawPlot(*doc_, format, o_.Size.value_or(PictureSize{}),
                                                     bytes, error)) {
                                return CannotWrite(target, error);
                            }
                            return std::nullopt;
                        });
        if (failure) {
            return failure;
        }
    }
    return std::nullopt;
}

Step RecordingRun::Report() {
    if (o_.Report && pictures_ == nullptr) {
        return FileFailure("This program cannot draw pictures");
    }
    const std::unique_lock<std::mutex> drawing = LockPictures();
    return WriteOutput(o_.Report, true,
                       [this](const fs::path& target, bool, std::string& bytes) -> Step {
                           std::string error;
                           if (!pictures_->DrawReport(*doc_, fileTitle_, bytes, error)) {
                               return CannotWrite(target, error);
                           }
                           return std::nullopt;
                       });
}

} // namespace steps

bool ReadStartSettings(const RunOptions& options, StartSettings& start, std::string& error) {
    const auto doc = std::make_unique<Measurement>();
    std::string record;
    if (const steps::Step failure = steps::ReadStartSettingsInto(options, *doc, record)) {
        error = failure->Message;
        return false;
    }
    std::error_code ec;
    start = {doc->Header, doc->GraphSettings, std::filesystem::current_path(ec).string(), record};
    return true;
}

std::string RefusedRecordMessage(const std::string& record, const std::string& value) {
    return record + ": the settings record holds a value that its dialog refuses: " + value;
}

std::optional<std::string> RefusedStartSettings(const RunOptions& options,
                                                const StartSettings& start) {
    if (start.Record.empty()) {
        return std::nullopt;
    }
    const auto doc = std::make_unique<Measurement>();
    doc->Header = start.Header;
    doc->GraphSettings = start.Graph;
    doc->ParseRangesAfresh();
    // A refused option is the recording's own error; only the record's values count here.
    ApplyAnalysisOptions(*doc, options);
    ApplyRangeOptions(*doc, options);
    const std::vector<std::string> refused = RefusedSettingsValues(doc->GraphSettings);
    if (refused.empty()) {
        return std::nullopt;
    }
    return RefusedRecordMessage(start.Record, refused.front());
}

} // namespace korvelin
