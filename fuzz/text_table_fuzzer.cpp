// Fuzz target: korvelin-make-cpt's reading of text tables from other programs. The first byte
// chooses the options (--split, a time and a potential unit, --every 1 to 4, an NWB output);
// the rest is the table. A refused table gives its reason and no file; an accepted one gives
// files that read back as experiment data files of at most the samples one file holds, or for
// an NWB output the one recording whole.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "column_units.h"
#include "convert.h"
#include "files/cpt/experiment_file.h"
#include "fuzz_check.h"

namespace {

using namespace korvelin;

makecpt::Options OptionsOf(std::uint8_t choice) {
    makecpt::Options options;
    options.Output = (choice & 32) != 0 ? "out.nwb" : "out.cpt";
    options.Split = (choice & 1) != 0;
    if ((choice & 2) != 0) {
        options.Columns.TimeUnit = makecpt::FindColumnUnit("ms", makecpt::Quantity::Time);
    }
    if ((choice & 4) != 0) {
        options.Columns.PotentialUnit = makecpt::FindColumnUnit("mV", makecpt::Quantity::Potential);
    }
    options.Columns.Every = 1 + ((choice >> 3) & 3);
    return options;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const makecpt::Options options = OptionsOf(data[0]);
    std::istringstream table(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    makecpt::Conversion conversion;
    std::string error;
    if (!makecpt::Convert(options, table, conversion, error)) {
        KORVELIN_FUZZ_CHECK(!error.empty());
        KORVELIN_FUZZ_CHECK(conversion.Files.empty());
        return 0;
    }
    KORVELIN_FUZZ_CHECK(!conversion.Files.empty());
    KORVELIN_FUZZ_CHECK(options.Split || conversion.Files.size() == 1);
    if (makecpt::WritesNwb(options)) {
        const makecpt::OutputFile& file = conversion.Files.front();
        KORVELIN_FUZZ_CHECK(conversion.Files.size() == 1 && file.Data && file.Bytes.empty());
        KORVELIN_FUZZ_CHECK(!file.Data->Samples.empty());
        return 0;
    }
    for (const makecpt::OutputFile& file : conversion.Files) {
        ExperimentData decoded;
        KORVELIN_FUZZ_CHECK(DecodeExperimentFile(file.Bytes, decoded) == ReadResult::Ok);
        KORVELIN_FUZZ_CHECK(decoded.Samples.size() <= static_cast<std::size_t>(MaxSamples));
    }
    return 0;
}
