// Fuzz target: the experiment data file decoder on any bytes, and the encode/decode round trip
// of every file it takes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "files/cpt/experiment_file.h"
#include "fuzz_check.h"

namespace {

using namespace korvelin;

// Compares times and potentials by their ToBytes form, so a difference in representation counts as
// well as one in value. Conductance is left out because CheckRoundTrip requires it to be Real() in
// the first decode.
bool SameSamples(std::span<const Sample> a, std::span<const Sample> b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].Time.ToBytes() != b[k].Time.ToBytes() ||
            a[k].Potential.ToBytes() != b[k].Potential.ToBytes()) {
            return false;
        }
    }
    return true;
}

void CheckRoundTrip(std::span<const std::uint8_t> bytes, const ExperimentData& data) {
    const std::size_t n = data.Samples.size();
    KORVELIN_FUZZ_CHECK(n <= static_cast<std::size_t>(MaxSamples));
    // At least, not exactly: bytes may follow the image, and the decoder still takes the file.
    KORVELIN_FUZZ_CHECK(bytes.size() >= ExperimentFileSize(n));
    for (const Sample& s : data.Samples) {
        KORVELIN_FUZZ_CHECK(s.Conductance == Real());
    }

    const std::vector<std::uint8_t> image = EncodeExperimentFile(data.Samples, data.Header);
    KORVELIN_FUZZ_CHECK(image.size() == ExperimentFileSize(n));
    ExperimentData again;
    KORVELIN_FUZZ_CHECK(DecodeExperimentFile(image, again) == ReadResult::Ok);
    KORVELIN_FUZZ_CHECK(SameSamples(again.Samples, data.Samples));
    KORVELIN_FUZZ_CHECK(again.Header == data.Header);
    // The second encoding is compared with the first and not with the input, which may be longer
    // than its image.
    KORVELIN_FUZZ_CHECK(EncodeExperimentFile(again.Samples, again.Header) == image);
}

void CheckDescription(const ExperimentHeader& header) {
    const std::string description = BuildDescription(header);
    // The search resumes two characters on, past the pair just counted, so no CR LF is counted
    // twice.
    std::size_t lineEnds = 0;
    for (std::size_t at = description.find("\r\n"); at != std::string::npos;
         at = description.find("\r\n", at + 2)) {
        ++lineEnds;
    }
    // Eleven lines; a header line itself may hold a CR LF of its own.
    KORVELIN_FUZZ_CHECK(lineEnds >= 10);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    // A failed decode leaves its output alone.
    ExperimentData decoded;
    // One sample with conductance 1 marks the output. If a failed decode cleared, resized or
    // partly filled it, the check below would notice.
    decoded.Samples.resize(1);
    decoded.Samples[0].Conductance = Real::Make(1);
    const ReadResult result = DecodeExperimentFile(bytes, decoded);
    if (result != ReadResult::Ok) {
        KORVELIN_FUZZ_CHECK(decoded.Samples.size() == 1 &&
                            decoded.Samples[0].Conductance == Real::Make(1));
        return 0;
    }
    CheckRoundTrip(bytes, decoded);
    CheckDescription(decoded.Header);

    const auto document = std::make_unique<Document>();
    document->FileTitle.Set("fuzz.cpt");
    // This hands over the decoded data, so the checks that read it have to come before.
    ApplyExperimentData(*document, std::move(decoded));
    KORVELIN_FUZZ_CHECK(!document->TitleText.Empty());
    return 0;
}
