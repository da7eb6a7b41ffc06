// The steps of a korvelin-batch run that read and write files: the checks on the output
// names, the settings and the data file at the start, and the outputs at the end.
#include <cerrno>
#include <fstream>

#include "batch_run_steps.h"
#include "document/message_texts.h"
#include "document/settings_file.h"
#include "files/experiment_file.h"
#include "files/text_export.h"

namespace korvelin::batch {

namespace fs = std::filesystem;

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
        doc_->ParseRangesAfresh();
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
    doc_->ParseRangesAfresh();
    return std::nullopt;
}

// As the Open command reads the chosen file, with the window's messages. The window goes on
// with an empty plot; here it is an error, since nothing that follows could mean anything.
Step Run::ReadDataFile() {
    const fs::path path = o_.DataFile;
    fileTitle_ = path.filename().string();
    doc_->FileTitle.Set(fileTitle_);
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        return FileFailure(CannotOpenFileMessage(o_.DataFile) + " " + SystemReason(EISDIR));
    }
    if (std::ifstream probe(path, std::ios::binary); !probe) {
        return FileFailure(CannotOpenFileMessage(o_.DataFile) + " " + SystemReason(errno));
    }
    if (ReadExperimentFile(*doc_, path) != ReadResult::Ok) {
        return FileFailure(MalformedFileMessage(o_.DataFile));
    }
    return std::nullopt;
}

// Writes one output under its temporary name: `write` fills the temporary file and gives the
// failure, if any, that the run ends with.
template <typename Write>
Step Run::WriteOutput(const std::optional<std::string>& name, Write write) {
    if (!name) {
        return std::nullopt;
    }
    const fs::path target = *name;
    fs::path temporary;
    std::string error;
    if (!outputs_.Stage(target, temporary, error)) {
        return FileFailure(error);
    }
    return write(target, temporary);
}

namespace {

Failure CannotWrite(const fs::path& target, const std::string& error) {
    return FileFailure("Cannot write " + target.string() + ": " + error);
}

} // namespace

Step Run::Export() {
    return WriteOutput(
        o_.Export, [this](const fs::path& target, const fs::path& temporary) -> Step {
            const fs::path directory = target.parent_path().empty() ? "." : target.parent_path();
            std::string error;
            switch (WriteExport(*doc_, temporary, FreeSpace(directory), error)) {
            case ExportResult::Written:
                break;
            case ExportResult::DiskFull:
                return FileFailure(std::string(*MessageText(MessageDiskFull)));
            case ExportResult::Failed:
                return CannotWrite(target, error);
            }
            // As after Save as: the export's name is the one the report shows from now on.
            fileTitle_ = target.filename().string();
            doc_->FileTitle.Set(fileTitle_);
            doc_->ExportNamePending = false;
            return std::nullopt;
        });
}

Step Run::WriteSettingsRecord() {
    return WriteOutput(
        o_.WriteSettings, [this](const fs::path& target, const fs::path& temporary) -> Step {
            const SettingsImage image = EncodeSettings(doc_->Header, doc_->GraphSettings);
            std::string error;
            if (!WriteFileAtomically(temporary, image.data(), image.size(), error)) {
                return CannotWrite(target, error);
            }
            return std::nullopt;
        });
}

Step Run::Plot() {
    if (o_.Plot && pictures_ == nullptr) {
        return FileFailure("This program cannot draw pictures");
    }
    return WriteOutput(o_.Plot, [this](const fs::path& target, const fs::path& temporary) -> Step {
        std::string error;
        if (!pictures_->WritePlot(*doc_, temporary, o_.PlotFormat, o_.Size.value_or(PictureSize{}),
                                  error)) {
            return CannotWrite(target, error);
        }
        return std::nullopt;
    });
}

Step Run::Report() {
    if (o_.Report && pictures_ == nullptr) {
        return FileFailure("This program cannot draw pictures");
    }
    return WriteOutput(o_.Report,
                       [this](const fs::path& target, const fs::path& temporary) -> Step {
                           std::string error;
                           if (!pictures_->WriteReport(*doc_, fileTitle_, temporary, error)) {
                               return CannotWrite(target, error);
                           }
                           return std::nullopt;
                       });
}

} // namespace korvelin::batch
