// The checks a recording passes before it becomes an experiment data file, whether it comes
// from a text table (korvelin-make-cpt) or from arrays of values (the Python module): its
// header texts, its samples, and the axis ranges chosen from its own extent.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/experiment_header.h"
#include "document/sample.h"

namespace korvelin {

std::string QuotedText(std::string_view text);

// `utf8` as Windows ANSI in `ansi`; `option` heads the message when it cannot be stored (a
// character cp1252 lacks, or more than `maxLength` characters).
bool HeaderTextToAnsi(std::string_view option, std::string_view utf8, std::size_t maxLength,
                      std::string& ansi, std::string& error);
template <std::size_t N>
bool SetHeaderText(std::string_view option, std::string_view utf8, FixedText<N>& field,
                   std::string& error) {
    std::string ansi;
    if (!HeaderTextToAnsi(option, utf8, N - 1, ansi, error)) {
        return false;
    }
    field.Set(ansi);
    return true;
}

// `utf8` as the measuring current of a header, stored in `field` only when it is a current
// of at most 20 characters, as in "1 nA"; otherwise `error` says why, headed by `option`.
bool SetCurrentText(std::string_view option, std::string_view utf8, FixedText<21>& field,
                    std::string& error);
// Whether SetCurrentText would store `utf8`; `error` as it would say it.
bool CheckCurrentText(std::string_view option, std::string_view utf8, std::string& error);

// A sampling period given as an option: a bare number of seconds or a time with its unit
// ("10 ms"), of more than 0 once stored. `option` heads the message of a refusal.
bool ParsePeriod(std::string_view option, std::string_view text, Real& seconds, std::string& error);

// Refuses range texts that do not parse and a current that is not one.
bool CheckHeader(const ExperimentHeader& h, std::string& error);

// Why a recording of `samples` samples cannot be written as one experiment data file, or
// empty when it can.
std::string TooLongForFile(std::size_t samples);

// The samples of `times` (seconds) and `potentials` (volts), each rounded to the nearest
// stored number. Refused, with the sample named: lengths that differ, more samples than a
// recording holds, a value that is not finite or beyond the file's numbers, and a time earlier
// than the one before. On failure `samples` is left as it was.
bool SamplesFromValues(std::span<const double> times, std::span<const double> potentials,
                       std::vector<Sample>& samples, std::string& error);

// The potential range texts that hold every sample's potential, rounded outward; the time
// range texts likewise. Nothing changes when there are no samples.
void SetReadablePotentialRange(std::span<const Sample> samples, ExperimentHeader& header);
void SetReadableTimeRange(std::span<const Sample> samples, ExperimentHeader& header);

// The period of samples taken at even steps: the mean step of their times, rounded to six
// significant digits; nullopt for fewer than two samples or times that do not advance.
std::optional<Real> MeanPeriod(std::span<const Sample> samples);

} // namespace korvelin
