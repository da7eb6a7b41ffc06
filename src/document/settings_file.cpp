// The settings file: record codec, reading with defaults, and writing the record.
#include "document/settings_file.h"

#include <fstream>

namespace korvelin {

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

bool WriteSettings(const Document& document, std::string& error) {
    const SettingsImage image = EncodeSettings(document.Header, document.GraphSettings);
    return WriteFileAtomically(SettingsPath(document), image.data(), image.size(), error);
}

} // namespace korvelin
