// The settings file: record codec, reading with defaults, and writing the record.
#include "document/settings_file.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "output/output_io.h"

namespace korvelin {

// Turns the header and graph settings into one fixed-size image, header bytes first, and moves
// that image between memory and disk. Reading runs from ReadSettingsRecord, which sorts the
// outcome into a RecordRead, to ReadSettings, which decodes the image over the defaults only when
// the result is Taken. Writing encodes the whole image first and then hands it to
// WriteFileAtomically. Encoding and decoding must split the image at the same offset,
// ExperimentHeader::Size.
SettingsImage EncodeSettings(const ExperimentHeader& header, const GraphSettings& settings) {
    SettingsImage image{};
    header.Encode(image.data());
    settings.Encode(image.data() + ExperimentHeader::Size);
    return image;
}

void DecodeSettings(const SettingsImage& image, ExperimentHeader& header, GraphSettings& settings) {
    header = ExperimentHeader::Decode(image.data());
    settings = GraphSettings::Decode(image.data() + ExperimentHeader::Size);
}

namespace {

RecordRead Unreadable(std::string& reason, int error) {
    reason = std::generic_category().message(error);
    return RecordRead::Unreadable;
}

} // namespace

RecordRead ReadSettingsRecord(const std::filesystem::path& path, SettingsImage& image,
                              std::string& reason) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would block; O_NOCTTY keeps a terminal
    // under this name from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Only ENOENT counts as Missing; a refused permission, for example, is Unreadable and
        // fills the reason.
        return errno == ENOENT ? RecordRead::Missing : Unreadable(reason, errno);
    }
    struct stat status {};
    std::size_t got = 0;
    RecordRead result = RecordRead::Taken;
    // The type is asked of the open descriptor, not of the path, so it belongs to the very file
    // that is read.
    if (::fstat(fd, &status) != 0) {
        result = Unreadable(reason, errno);
    } else if (!S_ISREG(status.st_mode)) {
        result = RecordRead::NotRegular;
    } else if (!ReadUpTo(fd, image.data(), image.size(), got)) {
        result = Unreadable(reason, errno);
    } else if (got != image.size()) {
        result = RecordRead::Short;
    }
    ::close(fd);
    return result;
}

bool ReadSettings(Measurement& document, const std::filesystem::path& directory) {
    // Defaults go in before the read, so a false return still leaves complete settings.
    document.Header = ExperimentHeader::Defaults();
    document.GraphSettings = GraphSettings::Defaults();
    SettingsImage image{};
    std::string reason;
    if (ReadSettingsRecord(directory / SettingsFileName, image, reason) != RecordRead::Taken) {
        return false;
    }
    DecodeSettings(image, document.Header, document.GraphSettings);
    return true;
}

std::filesystem::path SettingsPath(const Session& document) {
    // operator/ adds a separator only where one is missing, so a root stays "/korvelin.ini".
    return std::filesystem::path(document.StartDirectory) / SettingsFileName;
}

bool WriteSettings(const Document& document, std::string& error) {
    const SettingsImage image = EncodeSettings(document.Header, document.GraphSettings);
    // The name is the program's own: a link planted there is replaced, never written through.
    return WriteFileAtomically(SettingsPath(document), image.data(), image.size(), error,
                               NamedBy::Program);
}

} // namespace korvelin
