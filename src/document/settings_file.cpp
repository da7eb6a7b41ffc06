// The settings file: record codec, reading with defaults, and the atomic write.
#include "document/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvelin {

SettingsImage EncodeSettings(const ExperimentHeader& header, const GraphSettings& settings) {
    SettingsImage image{};
    header.Encode(image.data());
    settings.Encode(image.data() + ExperimentHeader::Size);
    return image;
}

void DecodeSettings(const SettingsImage& image, ExperimentHeader& header,
                    GraphSettings& settings) {
    header = ExperimentHeader::Decode(image.data());
    settings = GraphSettings::Decode(image.data() + ExperimentHeader::Size);
}

bool ReadSettings(Document& document, const std::filesystem::path& directory) {
    document.Header = ExperimentHeader::Defaults();
    document.GraphSettings = GraphSettings::Defaults();
    std::ifstream file(directory / SettingsFileName, std::ios::binary);
    if (!file) {
        return false;
    }
    SettingsImage image{};
    file.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (file.gcount() != static_cast<std::streamsize>(image.size())) {
        return false;
    }
    DecodeSettings(image, document.Header, document.GraphSettings);
    return true;
}

std::filesystem::path SettingsPath(const Document& document) {
    // operator/ adds a separator only where one is missing, so a root stays "/korvelin.ini".
    return std::filesystem::path(document.StartDirectory) / SettingsFileName;
}

namespace {

std::string Reason(int error) { return std::generic_category().message(error); }

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const std::filesystem::path& path, const void* bytes, std::size_t size,
                         std::string& error) {
    std::string temporary = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX"))
                                .string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = Reason(errno);
        return false;
    }
    const bool written = WriteAll(fd, static_cast<const std::uint8_t*>(bytes), size);
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    if (!written || !closed) {
        error = Reason(!written ? writeError : closeError);
        ::unlink(temporary.c_str());
        return false;
    }
    // mkstemp makes the file private; give it the permissions an ordinary new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temporary.c_str(), 0666 & ~mask);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = Reason(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool WriteSettings(const Document& document, std::string& error) {
    const SettingsImage image = EncodeSettings(document.Header, document.GraphSettings);
    return WriteFileAtomically(SettingsPath(document), image.data(), image.size(), error);
}

} // namespace korvelin
