// What the NWB writer and reader agree on beyond the NWB schema: how times are stored, how
// the experiment header travels in a series' comments, and the texts of dates.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/experiment_header.h"

namespace korvelin {

inline constexpr std::string_view NwbVersion = "2.7.0";
inline constexpr std::string_view NwbVolts = "volts";
inline constexpr std::string_view NwbSeconds = "seconds";
inline constexpr std::string_view NwbAmperes = "amperes";

// Times t_k = start + k / rate, exactly in double arithmetic, as readers compute them.
struct RegularTimes {
    double Start = 0;
    double Rate = 0;
};
// The grid that gives every time of `times` exactly, trying the rates the times and
// `period` suggest; nullopt when none does (the times are then stored one by one).
std::optional<RegularTimes> ExactRegularGrid(std::span<const double> times, double period);
double GridTime(const RegularTimes& grid, std::size_t k);

// The comments of a series: a sentence, then the 751 header bytes in hexadecimal, so that
// reading the file back gives the same experiment data file.
std::string HeaderComment(const ExperimentHeader& header);
std::optional<ExperimentHeader> HeaderFromComment(std::string_view comments);

// "2024-01-02T03:04:05+00:00" from header lines such as "2024-01-02" and "03:04:05" (or
// "02.01.2024", "03:04"); midnight of 1970-01-01 when the lines hold no date. A header names
// no time zone and NWB needs one: the time of day is given as UTC, the same on every machine.
std::string SessionStartText(const ExperimentHeader& header);

// A version-8 UUID text made from the SHA-256 of `seed`.
std::string ContentUuid(std::string_view seed);
// The SHA-256 of `bytes` in lower-case hex.
std::string ContentSha256Hex(std::span<const std::uint8_t> bytes);

} // namespace korvelin
