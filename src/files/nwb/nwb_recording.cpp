// A current-clamp series read from an NWB file as an experiment data file.
#include "files/nwb/nwb_reader.h"

#include "files/abf/abf_recording.h" // SetHeaderLine
#include "files/recording_checks.h"
#include "numeric/shortest_text.h"
#include "units/units.h"

namespace korvelin {
namespace {

// The header lines of a file our writer did not make: the session's description, a line each.
void SetSessionLines(std::string_view description, ExperimentHeader& header) {
    for (int line = 0; line < ExperimentHeader::LineCount && !description.empty(); ++line) {
        const std::size_t end = description.find('\n');
        SetHeaderLine(header, line, description.substr(0, end));
        description =
            end == std::string_view::npos ? std::string_view() : description.substr(end + 1);
    }
}

// The measuring current `bias` of `series` as a header's text: the stored one when it is the
// same current, otherwise the shortest text of the amperes.
bool SetBiasCurrent(const NwbSeries& series, double bias, ExperimentHeader& header,
                    std::string& error) {
    const auto amperes = Real::FromExtended(bias);
    if (!amperes) {
        error = "/acquisition/" + series.Name + " has a bias current that a recording cannot hold";
        return false;
    }
    if (Real stored; ParseCurrent(header.CurrentText.View(), stored) && stored == *amperes) {
        return true;
    }
    header.CurrentText.Set(ShortestText(*amperes) + " A");
    return true;
}

} // namespace

bool NwbExperimentData(const NwbContents& contents, std::size_t index, ExperimentData& data,
                       std::string& error, std::optional<double> missingBiasCurrent) {
    const NwbSeries& series = contents.Series.at(index);
    ExperimentData made;
    if (!SamplesFromValues(series.Times, series.Potentials, made.Samples, error)) {
        error = "/acquisition/" + series.Name + ": " + error;
        return false;
    }
    if (series.Header) {
        made.Header = *series.Header;
    } else {
        made.Header = ExperimentHeader::Defaults();
        SetSessionLines(contents.SessionDescription, made.Header);
        if (const auto period = MeanPeriod(made.Samples)) {
            made.Header.SamplingPeriod = *period;
        }
        SetReadableTimeRange(made.Samples, made.Header);
        SetReadablePotentialRange(made.Samples, made.Header);
    }
    const std::optional<double> bias = series.BiasCurrent ? series.BiasCurrent : missingBiasCurrent;
    if (!bias) {
        error = "the measuring current of /acquisition/" + series.Name +
                " (its bias_current) is not in the file: give --current";
        return false;
    }
    if (!SetBiasCurrent(series, *bias, made.Header, error)) {
        return false;
    }
    data = std::move(made);
    return true;
}

} // namespace korvelin
