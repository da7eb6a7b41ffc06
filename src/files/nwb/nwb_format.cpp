// Times, the header in a series' comments, dates and content-derived identifiers of NWB files.
#include "files/nwb/nwb_format.h"

#include <openssl/evp.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace korvelin {
namespace {

// Turns experiment headers and sample times into the texts and grids of NWB files, and reads the
// header back. ExactRegularGrid looks for a start and rate whose GridTime values equal the given
// times bit for bit, or reports that there is none. HeaderComment and HeaderFromComment are a pair
// that share this sentence as their marker: the reader finds it by exact search, so a changed
// wording leaves earlier comments unreadable. ContentUuid and ContentSha256Hex depend on their
// input bytes alone, so equal content gets equal identifiers.
constexpr std::string_view HeaderCommentHead =
    "Korvelin experiment header, 751 bytes in hexadecimal: ";
constexpr char HexDigits[] = "0123456789abcdef";

std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, 32> digest{};
    // The context is freed on each way out, including when one of the three digest steps fails.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          EVP_MD_CTX_free);
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
        digest.fill(0);
    }
    return digest;
}

std::string Hex(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(2 * bytes.size());
    for (const std::uint8_t byte : bytes) {
        text.push_back(HexDigits[byte >> 4]);
        text.push_back(HexDigits[byte & 15]);
    }
    return text;
}

// Accepts lower-case digits only, as Hex writes them; -1 marks any other character, 'A' to 'F'
// included.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool AllTimesOn(std::span<const double> times, const RegularTimes& grid) {
    // Candidate rates come from divisions: two equal times give an infinite one, and falling times
    // a negative one. Both are refused here, before GridTime divides by the rate.
    if (!std::isfinite(grid.Rate) || grid.Rate <= 0) {
        return false;
    }
    for (std::size_t k = 0; k < times.size(); ++k) {
        // The comparison is exact on purpose, with no tolerance: a grid replaces the stored times,
        // so a difference in the last bit would change the data.
        if (GridTime(grid, k) != times[k]) {
            return false;
        }
    }
    return true;
}

std::string_view Trimmed(std::string_view text) {
    // The cast matters, since isspace is undefined for the negative values a plain char can have.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// Reads `count` digits at `at` of `text`, or fails.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
        value = 10 * value + (text[i] - '0');
    }
    return true;
}

std::optional<std::string> DateText(std::string_view line) {
    int year = 0, month = 0, day = 0;
    // The size test comes first, so the fixed positions read after it lie within the line. Both
    // forms take exactly ten characters, with leading zeros: "2.1.2024" is no date.
    const bool iso = line.size() == 10 && line[4] == '-' && line[7] == '-' &&
                     Digits(line, 0, 4, year) && Digits(line, 5, 2, month) &&
                     Digits(line, 8, 2, day);
    const bool dotted = !iso && line.size() == 10 && line[2] == '.' && line[5] == '.' &&
                        Digits(line, 0, 2, day) && Digits(line, 3, 2, month) &&
                        Digits(line, 6, 4, year);
    if ((!iso && !dotted) || year < 1 || month < 1 || month > 12 || day < 1 || day > 31) {
        return std::nullopt;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return std::string(text);
}

// Keeps as much of the time as can be read. "03:04" gives "03:04:00", unreadable seconds as in
// "03:04:75" also become ":00", and a line without a valid hour and minute gives midnight.
std::string TimeOfDayText(std::string_view line) {
    int hour = 0, minute = 0, second = 0;
    if (line.size() < 5 || line[2] != ':' || !Digits(line, 0, 2, hour) ||
        !Digits(line, 3, 2, minute) || hour > 23 || minute > 59) {
        return "00:00:00";
    }
    std::string text(line.substr(0, 5));
    if (line.size() >= 8 && line[5] == ':' && Digits(line, 6, 2, second) && second <= 59) {
        text += line.substr(5, 3);
        std::size_t end = 8;
        if (line.size() > 9 && line[8] == '.') {
            // Takes at most six digits of the fraction, from position 9 up to 15:
            // "03:04:05.1234567" gives "03:04:05.123456". With no digit after the point, end stays
            // 9 and the point is dropped too.
            for (end = 9; end < line.size() && end < 15 &&
                          std::isdigit(static_cast<unsigned char>(line[end]));
                 ++end) {
            }
            text += end > 9 ? std::string(line.substr(8, end - 8)) : std::string();
        }
    } else {
        text += ":00";
    }
    return text;
}

} // namespace

double GridTime(const RegularTimes& grid, std::size_t k) {
    return grid.Start + static_cast<double>(k) / grid.Rate;
}

std::optional<RegularTimes> ExactRegularGrid(std::span<const double> times, double period) {
    // No times at all still give a grid, starting at 0 with the rate of the period. A single
    // finite time fits any usable rate, because k is 0 there.
    const double start = times.empty() ? 0.0 : times.front();
    std::vector<double> rates;
    if (times.size() >= 2) {
        // The first step and the whole span can round to slightly different rates, and only one of
        // them may reproduce each time, so both are tried. For 0, 0.5 and 1 the first gives 2,
        // which already fits.
        rates.push_back(1.0 / (times[1] - times[0]));
        rates.push_back(static_cast<double>(times.size() - 1) / (times.back() - times[0]));
    }
    rates.push_back(period > 0 ? 1.0 / period : 1.0);
    for (const double rate : rates) {
        if (const RegularTimes grid{start, rate}; AllTimesOn(times, grid)) {
            return grid;
        }
    }
    return std::nullopt;
}

std::string HeaderComment(const ExperimentHeader& header) {
    std::array<std::uint8_t, ExperimentHeader::Size> bytes{};
    header.Encode(bytes.data());
    return std::string(HeaderCommentHead) + Hex(bytes);
}

std::optional<ExperimentHeader> HeaderFromComment(std::string_view comments) {
    const std::size_t at = comments.find(HeaderCommentHead);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    // The header's digits start right after the marker. Text before the marker or after the digits
    // is ignored, so the sentence may stand inside a longer comment.
    const std::string_view hex = comments.substr(at + HeaderCommentHead.size());
    if (hex.size() < 2 * ExperimentHeader::Size) {
        return std::nullopt;
    }
    std::array<std::uint8_t, ExperimentHeader::Size> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Two digits make a byte, the high one first: "af" is 16 * 10 + 15 = 175. One bad digit
        // refuses the whole header, so no partly filled one is decoded.
        const int high = HexValue(hex[2 * i]), low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[i] = static_cast<std::uint8_t>(16 * high + low);
    }
    return ExperimentHeader::Decode(bytes.data());
}

std::string SessionStartText(const ExperimentHeader& header) {
    // The first header line must hold the date and the second the time. Without a date the time is
    // not looked at.
    const auto date = DateText(Trimmed(header.HeaderLines[0].View()));
    if (!date) {
        return "1970-01-01T00:00:00+00:00";
    }
    return *date + "T" + TimeOfDayText(Trimmed(header.HeaderLines[1].View())) + "+00:00";
}

std::string ContentUuid(std::string_view seed) {
    auto digest = Sha256({reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size()});
    // Keeps the low four bits and sets the high four to 8, so 0x3c becomes 0x8c and the third
    // group of the text starts with 8.
    digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0F) | 0x80); // version 8
    digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3F) | 0x80); // the RFC's variant
    // Sixteen of the 32 digest bytes give 32 digits, cut into groups of 8, 4, 4, 4 and 12.
    const std::string hex = Hex(std::span(digest).first(16));
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20, 12);
}

std::string ContentSha256Hex(std::span<const std::uint8_t> bytes) {
    return Hex(Sha256(bytes));
}

} // namespace korvelin
