// Fuzz target: the ABF reader on any bytes. A file it opens has channels with usable scaling,
// and every sweep of every channel reads back with the sample count its header gives; each
// value in volts and each sample's time, formed in double, is the x87 one bit for bit. The
// stimulus its protocol gives has a finite value for each sample, or a reason for none.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/abf/abf_file.h"
#include "files/abf/abf_recording.h"
#include "fuzz_check.h"

namespace {

bool SameReal(const std::optional<korvelin::Real>& a, const std::optional<korvelin::Real>& b) {
    return a.has_value() == b.has_value() && (!a || a->ToBytes() == b->ToBytes());
}

void CheckSamples(const std::vector<double>& values, double period) {
    using korvelin::Extended;
    for (std::size_t k = 0; k < values.size(); ++k) {
        for (const double perVolt : {1.0, 1e3, 1e6}) {
            KORVELIN_FUZZ_CHECK(
                SameReal(korvelin::AbfVolts(values[k], perVolt),
                         korvelin::Real::FromExtended(static_cast<Extended>(values[k]) / perVolt)));
        }
        KORVELIN_FUZZ_CHECK(
            SameReal(korvelin::AbfSampleTime(k, period),
                     korvelin::Real::FromExtended(static_cast<Extended>(k) * period)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvelin::AbfFile file;
    std::string error;
    if (!file.Open(std::span<const std::uint8_t>(data, size), "fuzz.abf", error)) {
        KORVELIN_FUZZ_CHECK(error.rfind("Cannot read fuzz.abf as an ABF recording: ", 0) == 0);
        return 0;
    }
    const korvelin::AbfLayout& layout = file.Layout();
    KORVELIN_FUZZ_CHECK(file.ChannelCount() > 0 && file.SweepCount() > 0);
    KORVELIN_FUZZ_CHECK(layout.SamplingPeriod > 0 && std::isfinite(layout.SamplingPeriod));
    for (const korvelin::AbfChannel& channel : layout.Channels) {
        KORVELIN_FUZZ_CHECK(std::isfinite(channel.Gain) && channel.Gain != 0);
    }
    std::vector<double> values;
    for (std::size_t sweep = 0; sweep < file.SweepCount(); ++sweep) {
        for (std::size_t channel = 0; channel < file.ChannelCount(); ++channel) {
            KORVELIN_FUZZ_CHECK(file.ReadSweep(sweep, channel, values, error));
            KORVELIN_FUZZ_CHECK(values.size() == layout.SweepSamples(sweep));
            CheckSamples(values, layout.SamplingPeriod);
        }
        const korvelin::AbfProtocolStimulus stimulus =
            korvelin::ReadAbfStimulus(file, sweep, sweep % file.ChannelCount(), 1);
        KORVELIN_FUZZ_CHECK(stimulus.Amperes.empty() != stimulus.Why.empty());
        KORVELIN_FUZZ_CHECK(stimulus.Amperes.empty() ||
                            stimulus.Amperes.size() == layout.SweepSamples(sweep));
        for (const double amperes : stimulus.Amperes) {
            KORVELIN_FUZZ_CHECK(std::isfinite(amperes));
        }
    }
    return 0;
}
