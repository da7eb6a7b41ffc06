// Fuzz target: the ABF reader on any bytes. A file it opens has channels with usable scaling,
// and every sweep of every channel reads back with the sample count its header gives.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/abf/abf_file.h"
#include "fuzz_check.h"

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
        }
    }
    return 0;
}
