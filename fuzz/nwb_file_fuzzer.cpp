// Fuzz target: the NWB reader on any bytes. A file it reads holds at least one series whose
// times and values have the same count, and each series becomes a recording or is refused
// with a reason.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "files/nwb/nwb_reader.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvelin::NwbContents contents;
    std::string error;
    if (!korvelin::ReadNwbImage(std::span<const std::uint8_t>(data, size), contents, error)) {
        KORVELIN_FUZZ_CHECK(!error.empty());
        return 0;
    }
    KORVELIN_FUZZ_CHECK(!contents.Series.empty());
    for (std::size_t i = 0; i < contents.Series.size(); ++i) {
        const korvelin::NwbSeries& series = contents.Series[i];
        KORVELIN_FUZZ_CHECK(series.Times.size() == series.Potentials.size());
        korvelin::ExperimentData recording;
        KORVELIN_FUZZ_CHECK(korvelin::NwbExperimentData(contents, i, recording, error) ||
                            !error.empty());
    }
    return 0;
}
