// The experiment data file: decoding and encoding the object stream, reading it into the
// Document, and the description built from its header.
#include "files/cpt/experiment_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/byte_codec.h"
#include "numeric/number_text.h"

namespace korvelin {
namespace {

// The sample items start after the list head; each is a type code and two Reals.
constexpr std::size_t TimeAt = 2;
constexpr std::size_t PotentialAt = 8;

// The first type code decides whether there is a list at all: 0 is an absent object and an
// unknown code is not ours, so neither yields a list. A stored sample or a header on its own
// is one of our objects in the wrong place.
ReadResult CheckFirstObject(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return ReadResult::NoList;
    }
    if (bytes.size() < 2) {
        return ReadResult::Malformed;
    }
    switch (bytes::ReadI16(bytes.data())) {
    case SampleListType:
        return ReadResult::Ok;
    case StoredSampleType:
    case ExperimentHeaderType:
        return ReadResult::Malformed;
    default:
        return ReadResult::NoList;
    }
}

} // namespace

ReadResult DecodeExperimentFile(std::span<const std::uint8_t> bytes, ExperimentData& data) {
    if (const ReadResult first = CheckFirstObject(bytes); first != ReadResult::Ok) {
        return first;
    }
    if (bytes.size() < ListHeadSize) {
        return ReadResult::Malformed;
    }
    // The capacity (offset 4) and the growth step (offset 6) only sized the stored list;
    // ours holds exactly what the file holds.
    const int count = bytes::ReadI16(bytes.data() + 2);
    if (count < 1 || count > MaxListItems) {
        return ReadResult::Malformed;
    }
    const auto samples = static_cast<std::size_t>(count - 1);
    if (bytes.size() < ExperimentFileSize(samples)) {
        return ReadResult::Malformed;
    }
    const std::uint8_t* item = bytes.data() + ListHeadSize;
    for (std::size_t k = 0; k < samples; ++k, item += StoredSampleSize) {
        if (bytes::ReadI16(item) != StoredSampleType) {
            return ReadResult::Malformed;
        }
    }
    if (bytes::ReadI16(item) != ExperimentHeaderType) {
        return ReadResult::Malformed;
    }

    // Everything is checked: from here on `data` is written. Its sample vector keeps the room
    // it has, so that loading into a Document that has held samples allocates nothing.
    data.Samples.clear();
    data.Samples.reserve(samples);
    item = bytes.data() + ListHeadSize;
    for (std::size_t k = 0; k < samples; ++k, item += StoredSampleSize) {
        data.Samples.push_back(
            Sample{Real::FromBytes(item + TimeAt), Real::FromBytes(item + PotentialAt), Real()});
    }
    data.Header = ExperimentHeader::Decode(item + 2);
    return ReadResult::Ok;
}

ReadResult ReadExperimentImage(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                               std::string& reason) {
    return ReadRegularFileImage(path, LongestExperimentImage + 1, bytes, reason);
}

ReadResult ReadRegularFileImage(const std::filesystem::path& path, std::size_t limit,
                                std::vector<std::uint8_t>& bytes, std::string& reason) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    // Opened without waiting and read only when it is a file: a FIFO or a device under the
    // name would otherwise hold the program until someone writes to it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = std::generic_category().message(errno);
        return ReadResult::Unreadable;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = errno;
        const bool folder = S_ISDIR(status.st_mode);
        ::close(fd);
        reason = folder                ? std::generic_category().message(EISDIR)
                 : status.st_mode != 0 ? std::string(NotRegularFileReason)
                                       : std::generic_category().message(error);
        return ReadResult::Unreadable;
    }
    const std::unique_ptr<std::FILE, Closer> file(::fdopen(fd, "rb"));
    if (!file) {
        reason = std::generic_category().message(errno);
        ::close(fd);
        return ReadResult::Unreadable;
    }
    // Read in pieces up to the limit, so that neither a huge file nor one whose size cannot be
    // known in advance makes us hold more than a valid file would need, and yet an image
    // shorter than the limit is known to be the whole file.
    constexpr std::size_t Piece = 32 * 1024;
    bytes.clear();
    std::error_code unknown;
    const std::uintmax_t size = std::filesystem::file_size(path, unknown);
    bytes.reserve(
        unknown ? Piece : static_cast<std::size_t>(std::min<std::uintmax_t>(size, limit - 1) + 1));
    while (bytes.size() < limit) {
        const std::size_t have = bytes.size();
        const std::size_t want = std::min(limit, have + std::max(Piece, bytes.capacity() - have));
        bytes.resize(want);
        errno = 0;
        const std::size_t got = std::fread(bytes.data() + have, 1, want - have, file.get());
        bytes.resize(have + got);
        if (got < want - have) {
            break; // the end of the file, or an error
        }
    }
    if (std::ferror(file.get()) != 0) {
        reason = std::generic_category().message(errno != 0 ? errno : EIO); // e.g. a directory
        return ReadResult::Unreadable;
    }
    return ReadResult::Ok;
}

ReadResult ReadExperimentData(const std::filesystem::path& path, ExperimentData& data,
                              std::string& reason) {
    std::vector<std::uint8_t> bytes;
    if (ReadExperimentImage(path, bytes, reason) != ReadResult::Ok) {
        return ReadResult::Unreadable;
    }
    return DecodeExperimentFile(bytes, data);
}

ReadResult ReadExperimentData(const std::filesystem::path& path, ExperimentData& data) {
    std::string reason;
    return ReadExperimentData(path, data, reason);
}

std::vector<std::uint8_t> EncodeExperimentFile(std::span<const Sample> samples,
                                               const ExperimentHeader& header) {
    const std::size_t n = std::min(samples.size(), static_cast<std::size_t>(MaxSamples));
    std::vector<std::uint8_t> bytes(ExperimentFileSize(n), 0);
    std::uint8_t* p = bytes.data();
    bytes::WriteI16(p, SampleListType);
    bytes::WriteI16(p + 2, static_cast<std::int16_t>(n + 1));
    bytes::WriteI16(p + 4, static_cast<std::int16_t>(n + 1));
    bytes::WriteI16(p + 6, 0);
    p += ListHeadSize;
    for (std::size_t k = 0; k < n; ++k, p += StoredSampleSize) {
        bytes::WriteI16(p, StoredSampleType);
        samples[k].Time.ToBytes(p + TimeAt);
        samples[k].Potential.ToBytes(p + PotentialAt);
    }
    bytes::WriteI16(p, ExperimentHeaderType);
    header.Encode(p + 2);
    return bytes;
}

namespace {

// A header text as one line of the description: a CR or LF of its own would start another
// line, out of its place, so each is shown as a space.
std::string OneLine(std::string_view text) {
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

} // namespace

std::string BuildDescription(const ExperimentHeader& header) {
    const auto line = [&](int j) {
        return OneLine(header.HeaderLines[static_cast<std::size_t>(j)].View());
    };
    std::string period = FixedPointText(Extended(header.SamplingPeriod) * 1000, 1);
    if (period.size() > 20) {
        period.resize(20);
    }
    std::string text;
    text.reserve(800);
    text.append("Date and time: \t").append(line(0)).append(" and ").append(line(1));
    text.append("\r\nName: \t\t").append(line(2));
    text.append("\r\nOperator: \t").append(line(3));
    for (int j = 4; j < ExperimentHeader::LineCount; ++j) {
        text.append("\r\n").append(line(j));
    }
    text.append("\r\nCurrent:\t\t").append(OneLine(header.CurrentText.View()));
    text.append("\r\nPeriod: \t\t").append(period).append(" ms");
    return text;
}

std::string WindowTitleFor(std::string_view fileTitle) {
    std::string title = "Korvelin - [";
    title.append(fileTitle).append("]");
    return title;
}

std::string MalformedFileMessage(std::string_view fileName) {
    std::string message(fileName);
    message.append(" is not a valid experiment data file.");
    return message;
}

std::string CannotOpenFileMessage(std::string_view fileName) {
    std::string message = "Cannot open ";
    message.append(fileName).append(":");
    return message;
}

void ApplyExperimentData(Measurement& measurement, ExperimentData&& data) {
    measurement.Samples = std::move(data.Samples);
    measurement.Header = data.Header;
    ParseTimeRange(measurement.TimeRangeText(), measurement.TimeRange);
    ParsePotentialRange(measurement.PotentialRangeText(), measurement.PotentialRange);
    measurement.DescriptionText.Set(BuildDescription(measurement.Header));
}

ReadResult ReadExperimentFile(Measurement& measurement, const std::filesystem::path& path,
                              std::string& reason, std::vector<std::uint8_t>& image) {
    measurement.Samples.clear();
    ExperimentData data;
    data.Samples = std::move(measurement.Samples); // empty, but with its room
    ReadResult result = ReadExperimentImage(path, image, reason);
    if (result == ReadResult::Ok) {
        result = DecodeExperimentFile(image, data);
    }
    if (result == ReadResult::Ok) {
        ApplyExperimentData(measurement, std::move(data));
    } else {
        measurement.Samples = std::move(data.Samples);
    }
    return result;
}

void ApplyExperimentData(Document& document, ExperimentData&& data) {
    ApplyExperimentData(static_cast<Measurement&>(document), std::move(data));
    document.TitleText.Set(WindowTitleFor(document.FileTitle.View()));
}

ReadResult ReadExperimentFile(Document& document, const std::filesystem::path& path,
                              std::string& reason) {
    std::vector<std::uint8_t> image;
    document.ExportNamePending = true;
    const ReadResult result = ReadExperimentFile(document, path, reason, image);
    if (result == ReadResult::Ok) {
        document.TitleText.Set(WindowTitleFor(document.FileTitle.View()));
    }
    return result;
}

ReadResult ReadExperimentFile(Document& document, const std::filesystem::path& path) {
    std::string reason;
    return ReadExperimentFile(document, path, reason);
}

} // namespace korvelin
