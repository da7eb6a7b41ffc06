// The recording's hash that a run records: that of the whole file, whether the file is read
// whole for the evaluation, is longer than any valid file or is not a valid file at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <vector>

#include "files/experiment_file.h"
#include "run/provenance.h"
#include "run/recording_run.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> RecordingOf(std::size_t samples) {
    std::vector<Sample> list;
    for (std::size_t k = 0; k < samples; ++k) {
        const Extended t = static_cast<Extended>(k) * 0.01L;
        list.push_back(Sample{Real::Make(t), Real::Make(-0.08L + t * 1e-4L), Real::Make(0.0L)});
    }
    ExperimentHeader header = ExperimentHeader::Defaults();
    header.CurrentText.Set("1 nA");
    return EncodeExperimentFile(list, header);
}

TEST(RecordingHash, IsThatOfTheWholeFileHoweverMuchOfItIsRead) {
    const std::vector<std::uint8_t> small = RecordingOf(40);
    const std::vector<std::uint8_t> largest = RecordingOf(MaxSamples);
    ASSERT_EQ(largest.size(), LongestExperimentImage);
    std::vector<std::uint8_t> oneByteMore = largest;
    oneByteMore.push_back(0x5A);
    std::vector<std::uint8_t> muchMore = largest;
    muchMore.resize(largest.size() + 100000, 0xA5);
    const std::vector<std::uint8_t> notARecording(300, 0x7F);

    const fs::path file = fs::temp_directory_path() / "korvelin-recording-hash-test.cpt";
    const struct {
        const char* name;
        const std::vector<std::uint8_t>& bytes;
    } cases[] = {{"small", small},
                 {"largest", largest},
                 {"one byte more", oneByteMore},
                 {"much more", muchMore},
                 {"not a recording", notARecording}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<std::streamsize>(c.bytes.size()));
        RunOptions options;
        options.NoSettings = true;
        options.DataFile = file.string();
        const RecordingOutcome outcome = RunRecording(options, nullptr, RunContext{});
        EXPECT_EQ(outcome.Provenance.RecordingSha256, Sha256Hex(c.bytes));
    }
    fs::remove(file);

    RunOptions missing;
    missing.NoSettings = true;
    missing.DataFile = file.string();
    EXPECT_EQ(RunRecording(missing, nullptr, RunContext{}).Provenance.RecordingSha256, "");
}

// A run that memory running out ends gets a row whose message says so, not "std::bad_alloc".
TEST(RecordingRun, SaysInWordsThatMemoryRanOut) {
    EXPECT_EQ(ExceptionReason(std::bad_alloc()), "there is not enough memory for it");
    EXPECT_EQ(ExceptionReason(std::runtime_error("disk on fire")), "disk on fire");
}

} // namespace
} // namespace korvelin
