// The recording's hash that a run records: that of the whole file, whether the file is read
// whole for the evaluation, is longer than any valid file or is not a valid file at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "files/cpt/experiment_file.h"
#include "files/nwb/nwb_writer.h"
#include "run/abf_reading.h"
#include "run/many_runs.h"
#include "run/nwb_reading.h"
#include "run/provenance.h"
#include "run/recording_list.h"
#include "run/recording_run.h"
#include "support/kit.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

// Encodes a recording whose samples follow from their index alone: the first value rises by 0.01 a
// sample, the second by a ten-thousandth of the first from -0.08, and the third stays 0. Sample 39
// holds 0.39, -0.079961 and 0.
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

    const testing::TempDir dir;
    const fs::path file = dir / "recording.cpt";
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
        testing::WriteBytes(file, c.bytes);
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

// Puts a new file in the place of the old one, as a copy from elsewhere would.
void PutFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    const fs::path next = path.string() + ".next";
    testing::WriteBytes(next, bytes);
    fs::rename(next, path);
}

// Replaces the recording by another once the first recording has run.
class ReplaceAfterFirst : public RecordingReports {
public:
    ReplaceAfterFirst(fs::path path, std::vector<std::uint8_t> bytes)
        : path_(std::move(path)), bytes_(std::move(bytes)) {}
    std::string Describe(std::size_t index, const RecordingOutcome&) override {
        if (index == 0) {
            PutFile(path_, bytes_);
        }
        return {};
    }
    void Say(const std::string&) override {}
    void Ended() override {}

private:
    fs::path path_;
    std::vector<std::uint8_t> bytes_;
};

// Runs every sweep of the file at `path`, which holds `original`, replacing it by `altered`
// once the first sweep's row stands: the second sweep's row is then that of `original`, hash
// and results, as a run of that sweep alone over `original` gives it, and not that of
// `altered`.
void ExpectSweepsFromTheBytesOfTheirHash(const fs::path& path,
                                         const std::vector<std::uint8_t>& original,
                                         const std::vector<std::uint8_t>& altered,
                                         const RunOptions& options) {
    PutFile(path, original);
    ManyRecordings many;
    std::string error;
    ASSERT_TRUE(FindRecordings({path.string()}, {true, 1}, many.Recordings, error)) << error;
    ASSERT_EQ(many.Recordings.size(), 2u);
    ASSERT_TRUE(ReadStartSettings(options, many.Start, error)) << error;
    ReplaceAfterFirst replace(path, altered);
    ManyRunsSetup setup;
    setup.Jobs = 1;
    setup.Reports = &replace;
    std::vector<std::string> rows;
    RunRecordings(options, many, setup, rows);

    const auto rowOfSecondSweep = [&](const std::vector<std::uint8_t>& bytes) {
        PutFile(path, bytes);
        const RunContext context{&many.Start};
        const RecordingOutcome outcome =
            RunRecording(OptionsFor(options, many.Recordings[1]), nullptr, context);
        EXPECT_EQ(outcome.Status, ExitOk) << outcome.Message;
        return TableRow(TableFormat::Csv, ResultRowCells(RowOf(path.string(), outcome)));
    };
    EXPECT_NE(rows[1].find(Sha256Hex(original)), std::string::npos) << rows[1];
    EXPECT_EQ(rows[1], rowOfSecondSweep(original));
    EXPECT_NE(rows[1], rowOfSecondSweep(altered));
}

// The sweeps of an ABF file are evaluated from the bytes its hash was taken of, read once for
// all of them: a file replaced after its first sweep changes neither the hash nor the samples
// of the others, so their rows stand for what the row says they came from.
TEST(RecordingHash, OfAnAbfFileIsTakenOnceFromTheBytesAllItsSweepsAreEvaluatedFrom) {
    testing::TempDir dir;
    const std::vector<std::uint8_t> original =
        testing::ReadBytes(fs::path(KORVELIN_FIXTURES) / "abf" / "17o05027_ic_ramp.abf");
    std::vector<std::uint8_t> altered = original;
    constexpr std::size_t SecondSweepAt = 13 * 512 + 20000 * 2; // 20000 samples a sweep
    std::fill_n(altered.begin() + SecondSweepAt + 1000, 1000, 0x11);
    RunOptions options;
    options.NoSettings = true;
    options.Every = 2;
    options.Current = "-50 pA";
    ExpectSweepsFromTheBytesOfTheirHash(dir / "ramp.abf", original, altered, options);
}

// An NWB file of two series, the second of `secondSamples` samples.
std::vector<std::uint8_t> NwbOfTwoSeries(std::size_t secondSamples) {
    NwbRecordingFile file;
    for (const std::size_t samples : {std::size_t{40}, secondSamples}) {
        NwbSweep sweep;
        sweep.SweepNumber = static_cast<std::uint32_t>(file.Sweeps.size() + 1);
        EXPECT_EQ(DecodeExperimentFile(RecordingOf(samples), sweep.Data), ReadResult::Ok);
        file.Sweeps.push_back(std::move(sweep));
    }
    std::vector<std::uint8_t> image;
    std::string error;
    EXPECT_TRUE(MakeNwbImage(file, image, error)) << error;
    return image;
}

// So are the series of an NWB file: its bytes are read, hashed and handed to the HDF5
// library once for all of them.
TEST(RecordingHash, OfAnNwbFileIsTakenOnceFromTheBytesAllItsSweepsAreEvaluatedFrom) {
    testing::TempDir dir;
    RunOptions options;
    options.NoSettings = true;
    ExpectSweepsFromTheBytesOfTheirHash(dir / "series.nwb", NwbOfTwoSeries(40), NwbOfTwoSeries(50),
                                        options);
}

// An NWB file longer than is read is refused with the hash of the whole file, as a run that
// reads it whole would give it, not that of the bytes read.
TEST(RecordingHash, OfAnNwbFileLongerThanIsReadIsThatOfTheWholeFile) {
    testing::TempDir dir;
    const fs::path path = dir / "series.nwb";
    const std::vector<std::uint8_t> image = NwbOfTwoSeries(40);
    testing::WriteBytes(path, image);
    NwbReading tooLong;
    tooLong.Read(path.string(), image.size() / 2);
    EXPECT_NE(tooLong.Error().find("series.nwb is larger than"), std::string::npos)
        << tooLong.Error();
    EXPECT_EQ(tooLong.Sha256(), Sha256Hex(image));
    NwbReading whole;
    whole.Read(path.string());
    EXPECT_EQ(whole.Error(), "");
    EXPECT_EQ(whole.Sha256(), Sha256Hex(image));
}

// A sweep the file lacks is refused from the header alone, before the whole file is read for
// its hash.
TEST(RecordingHash, IsNotTakenOfAnAbfFileWhoseSweepIsRefusedUnread) {
    RunOptions options;
    options.NoSettings = true;
    options.DataFile = (fs::path(KORVELIN_FIXTURES) / "abf" / "17o05027_ic_ramp.abf").string();
    options.Sweep = 8;
    const RecordingOutcome missing = RunRecording(options, nullptr, RunContext{});
    EXPECT_EQ(missing.Status, ExitFile);
    EXPECT_NE(missing.Message.find("so there is no sweep 9"), std::string::npos);
    EXPECT_EQ(missing.Provenance.RecordingSha256, "");
    options.Sweep = 0;
    EXPECT_EQ(RunRecording(options, nullptr, RunContext{}).Provenance.RecordingSha256,
              Sha256Hex(testing::ReadBytes(options.DataFile)));
}

// The sweeps of an ABF file are taken while its one pass goes on, but each waits for the pass
// to end: a header that changed meanwhile, or a file cut short, fails every sweep, however
// early its samples were read, and a sweep that stands has the hash of the whole file.
TEST(AbfReading, EverySweepTakenDuringThePassHasWhatItsEndFinds) {
    testing::TempDir dir;
    const fs::path path = dir / "ramp.abf";
    const std::vector<std::uint8_t> original =
        testing::ReadBytes(fs::path(KORVELIN_FIXTURES) / "abf" / "17o05027_ic_ramp.abf");
    constexpr std::size_t Synch = 76 + 16 * 15; // the sweep table, after the samples
    const std::size_t synchAt =
        std::size_t{original[Synch]} * 512 + std::size_t{original[Synch + 1]} * 512 * 256;
    struct Case {
        const char* Name;
        std::function<void()> Change; // between the header's parsing and the pass
        std::string Error;            // of every sweep; empty when they stand
    };
    const Case cases[] = {
        {"unchanged", [] {}, ""},
        {"header changed",
         [&] { // in place: the reading has the file open
             std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(static_cast<std::streamoff>(synchAt + 4));
             file.put(static_cast<char>(original[synchAt + 4] ^ 1));
         },
         "ramp.abf changed while it was read"},
        {"cut short", [&] { fs::resize_file(path, original.size() / 2); },
         "Cannot read ramp.abf as an ABF recording: it cannot be read to its end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PutFile(path, original);
        AbfReading reading;
        reading.Prepare(path, {"", 0, 2}, {0, 1});
        c.Change();
        struct Taken {
            bool Read = false;
            ExperimentData Data;
            std::string Error;
        };
        Taken taken[2];
        std::thread second(
            [&] { taken[1].Read = reading.Sweep(1, taken[1].Data, taken[1].Error); });
        reading.Pass();
        taken[0].Read = reading.Sweep(0, taken[0].Data, taken[0].Error);
        second.join();
        for (std::size_t sweep = 0; sweep < 2; ++sweep) {
            EXPECT_EQ(taken[sweep].Read, c.Error.empty()) << sweep;
            EXPECT_EQ(taken[sweep].Error, c.Error) << sweep;
        }
        if (c.Error.empty()) {
            EXPECT_EQ(reading.Sha256(), Sha256Hex(original));
            AbfReading once;
            once.Read(path, {"", 0, 2}, {1});
            ExperimentData alone;
            std::string error;
            ASSERT_TRUE(once.Sweep(1, alone, error)) << error;
            EXPECT_EQ(EncodeExperimentFile(taken[1].Data.Samples, taken[1].Data.Header),
                      EncodeExperimentFile(alone.Samples, alone.Header));
        }
    }
}

// A run that memory running out ends gets a row whose message says so, not "std::bad_alloc".
TEST(RecordingRun, SaysInWordsThatMemoryRanOut) {
    EXPECT_EQ(ExceptionReason(std::bad_alloc()), "there is not enough memory for it");
    EXPECT_EQ(ExceptionReason(std::runtime_error("disk on fire")), "disk on fire");
}

} // namespace
} // namespace korvelin
