// Prints what our ABF reader makes of each file named on the command line, as JSON shaped like
// tests/fixtures/abf/expected-neo.json: per sweep and channel the unit, sample count, rate, the
// first three values, the last, the mean and the sample standard deviation, and the channel's
// resolution; per sweep the command current its protocol gives, as runs of equal values, or why
// it gives none. abf_neo_compare.py holds it against the reference reader.
#include <cmath>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "files/abf/abf_file.h"
#include "files/abf/abf_recording.h"

namespace {

nlohmann::json ChannelSummary(const korvelin::AbfLayout& layout, std::size_t channel,
                              const std::vector<double>& values) {
    double sum = 0;
    for (const double value : values) {
        sum += value;
    }
    const double mean = values.empty() ? 0 : sum / static_cast<double>(values.size());
    double squares = 0;
    for (const double value : values) {
        squares += (value - mean) * (value - mean);
    }
    const double sd =
        values.size() > 1 ? std::sqrt(squares / static_cast<double>(values.size() - 1)) : 0;
    nlohmann::json first = nlohmann::json::array();
    for (std::size_t k = 0; k < std::min<std::size_t>(3, values.size()); ++k) {
        first.push_back(values[k]);
    }
    const korvelin::AbfChannel& info = layout.Channels[channel];
    return {{"name", info.Name},
            {"unit", info.Unit},
            {"samples", values.size()},
            {"rate_hz", 1 / layout.SamplingPeriod},
            {"first", first},
            {"last", values.empty() ? 0 : values.back()},
            {"mean", mean},
            {"sd", sd},
            {"resolution", info.Resolution()}};
}

// The stimulus of `sweep` beside the first channel of potential: [[first sample, amperes] ...]
// for each run of equal values, or the reason it is not given.
nlohmann::json StimulusSummary(korvelin::AbfFile& file, std::size_t sweep) {
    std::size_t potential = 0;
    while (potential + 1 < file.ChannelCount() &&
           !korvelin::IsPotentialUnit(file.Layout().Channels[potential].Unit)) {
        ++potential;
    }
    const korvelin::AbfProtocolStimulus stimulus =
        korvelin::ReadAbfStimulus(file, sweep, potential, 1);
    if (stimulus.Amperes.empty()) {
        return {{"why", stimulus.Why}};
    }
    nlohmann::json runs = nlohmann::json::array();
    for (std::size_t k = 0; k < stimulus.Amperes.size(); ++k) {
        if (k == 0 || stimulus.Amperes[k] != stimulus.Amperes[k - 1]) {
            runs.push_back({k, stimulus.Amperes[k]});
        }
    }
    return {{"output", file.Layout().Protocol.ActiveOutput},
            {"samples", stimulus.Amperes.size()},
            {"runs", runs}};
}

bool Dump(const std::filesystem::path& path, nlohmann::json& out) {
    korvelin::AbfFile file;
    std::string error;
    if (!file.Open(path, error)) {
        out[path.filename().string()] = {{"error", error}};
        return false;
    }
    nlohmann::json sweeps = nlohmann::json::array();
    nlohmann::json stimuli = nlohmann::json::array();
    std::vector<double> values;
    for (std::size_t sweep = 0; sweep < file.SweepCount(); ++sweep) {
        nlohmann::json channels = nlohmann::json::array();
        for (std::size_t channel = 0; channel < file.ChannelCount(); ++channel) {
            if (!file.ReadSweep(sweep, channel, values, error)) {
                out[path.filename().string()] = {{"error", error}};
                return false;
            }
            channels.push_back(ChannelSummary(file.Layout(), channel, values));
        }
        sweeps.push_back(channels);
        stimuli.push_back(StimulusSummary(file, sweep));
    }
    out[path.filename().string()] = {
        {"abf_version", file.Layout().Version}, {"sweeps", sweeps}, {"stimuli", stimuli}};
    return true;
}

} // namespace

int main(int argc, char** argv) {
    nlohmann::json out = nlohmann::json::object();
    bool allRead = true;
    for (int k = 1; k < argc; ++k) {
        allRead = Dump(argv[k], out) && allRead;
    }
    std::cout << out.dump(1) << '\n';
    return allRead ? 0 : 1;
}
