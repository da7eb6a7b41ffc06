// The NWB writer and reader together: the same input gives the same bytes, what is written
// reads back exactly (an experiment data file byte for byte), and what cannot be written or
// read is refused with a reason, whatever the bytes.
#include <gtest/gtest.h>

#include <random>

#include <string>
#include <vector>

#include "files/nwb/hdf5_reading.h"
#include "files/nwb/nwb_format.h"
#include "files/nwb/nwb_reader.h"
#include "files/nwb/nwb_writer.h"
#include "units/units.h"

namespace korvelin {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool RunsUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool RunsUnderAddressSanitizer = true;
#else
constexpr bool RunsUnderAddressSanitizer = false;
#endif
#else
constexpr bool RunsUnderAddressSanitizer = false;
#endif

ExperimentData Recording(int count, long double period, long double t0) {
    ExperimentData data;
    data.Header = ExperimentHeader::Defaults();
    data.Header.CurrentText.Set("-50 pA");
    data.Header.HeaderLines[0].Set("05.03.2024");
    data.Header.HeaderLines[1].Set("14:30");
    data.Header.HeaderLines[3].Set("\xB1 line");
    for (int k = 0; k < count; ++k) {
        data.Samples.push_back(
            {Real::Make(t0 + k * period), Real::Make(-0.06L + 1e-4L * (k % 11)), {}});
    }
    return data;
}

NwbRecordingFile FileOf(std::vector<ExperimentData> recordings) {
    NwbRecordingFile file;
    std::uint32_t number = 1;
    for (auto& data : recordings) {
        file.Sweeps.push_back({number++, std::move(data)});
    }
    return file;
}

std::vector<std::uint8_t> Image(const NwbRecordingFile& file) {
    std::vector<std::uint8_t> image;
    std::string error;
    EXPECT_TRUE(MakeNwbImage(file, image, error)) << error;
    return image;
}

TEST(NwbFile, ReadsBackEveryRecordingAsTheSameExperimentDataFile) {
    const struct {
        const char* what;
        std::vector<ExperimentData> sweeps;
    } cases[] = {
        {"times on an exact grid", {Recording(300, 1.0L / 1024, 0.5L)}},
        {"times rounded to stored numbers", {Recording(500, 1e-4L, 0)}},
        {"one sample", {Recording(1, 1e-3L, 2)}},
        {"no samples", {Recording(0, 1e-3L, 0)}},
        {"three sweeps",
         {Recording(40, 1e-4L, 0), Recording(30, 2e-4L, 0), Recording(20, 1e-3L, 1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const NwbRecordingFile file = FileOf(c.sweeps);
        const auto image = Image(file);
        EXPECT_EQ(image, Image(file)) << "the same input gives the same bytes";
        NwbContents contents;
        std::string error;
        ASSERT_TRUE(ReadNwbImage(image, contents, error)) << error;
        ASSERT_EQ(contents.Series.size(), c.sweeps.size());
        EXPECT_EQ(contents.SessionStart, "2024-03-05T14:30:00+00:00");
        for (std::size_t i = 0; i < c.sweeps.size(); ++i) {
            EXPECT_EQ(contents.Series[i].SweepNumber, i + 1);
            Real amperes;
            ASSERT_TRUE(ParseCurrent("-50 pA", amperes));
            EXPECT_EQ(contents.Series[i].BiasCurrent, static_cast<double>(Extended(amperes)));
            ExperimentData back;
            ASSERT_TRUE(NwbExperimentData(contents, i, back, error)) << error;
            EXPECT_EQ(EncodeExperimentFile(back.Samples, back.Header),
                      EncodeExperimentFile(c.sweeps[i].Samples, c.sweeps[i].Header));
        }
    }
}

// A stimulus goes into /stimulus/presentation on its response's times, and the recordings
// table refers to it; the responses read back as they were without it.
TEST(NwbFile, WritesAStimulusBesideItsResponse) {
    const std::vector<ExperimentData> sweeps{Recording(40, 1.0L / 1024, 0),
                                             Recording(30, 1e-4L, 0)};
    const NwbRecordingFile plain = FileOf(sweeps);
    NwbRecordingFile stimulated = plain;
    std::vector<double> amperes(30, 0.0);
    std::fill(amperes.begin() + 10, amperes.end(), -5e-11);
    stimulated.Sweeps[1].Stimulus = NwbStimulus{amperes, "the epoch table of the protocol x"};
    const auto image = Image(stimulated);
    EXPECT_NE(image, Image(plain));
    EXPECT_EQ(image, Image(stimulated));
    NwbContents contents;
    std::string error;
    ASSERT_TRUE(ReadNwbImage(image, contents, error)) << error;
    ASSERT_EQ(contents.Series.size(), 2u);
    for (std::size_t i = 0; i < sweeps.size(); ++i) {
        ExperimentData back;
        ASSERT_TRUE(NwbExperimentData(contents, i, back, error)) << error;
        EXPECT_EQ(EncodeExperimentFile(back.Samples, back.Header),
                  EncodeExperimentFile(sweeps[i].Samples, sweeps[i].Header));
    }
    const auto lock = Hdf5Lock();
    const Hdf5Handle h5 = OpenHdf5Image(image);
    const std::string at = "/stimulus/presentation/sweep_002";
    std::vector<double> values, stamps;
    ASSERT_TRUE(Doubles(h5.Id(), at + "/data", 100, values, error)) << error;
    EXPECT_EQ(values, amperes);
    ASSERT_TRUE(Doubles(h5.Id(), at + "/timestamps", 100, stamps, error)) << error;
    EXPECT_EQ(stamps.size(), 30u);
    EXPECT_EQ(HardLinkedType(h5.Id(), "/stimulus/presentation/sweep_001"), H5O_TYPE_UNKNOWN);
    EXPECT_EQ(SoftLinkTarget(h5.Id(), at + "/electrode"), "/general/intracellular_ephys/electrode");
}

TEST(NwbFile, IdentifiersFollowTheContent) {
    NwbRecordingFile file = FileOf({Recording(50, 1e-4L, 0)});
    const auto first = Image(file);
    file.Sweeps[0].Data.Samples[7].Potential = Real::Make(0.01L);
    const auto second = Image(file);
    NwbContents a, b;
    std::string error;
    ASSERT_TRUE(ReadNwbImage(first, a, error) && ReadNwbImage(second, b, error)) << error;
    EXPECT_NE(first, second);
    EXPECT_EQ(ContentUuid("x"), ContentUuid("x"));
    EXPECT_NE(ContentUuid("x"), ContentUuid("y"));
    EXPECT_EQ(ContentUuid("x")[14], '8'); // a name-based UUID of version 8
}

TEST(NwbFile, RefusesWhatItCannotWrite) {
    NwbRecordingFile twice = FileOf({Recording(5, 1e-3L, 0), Recording(5, 1e-3L, 0)});
    twice.Sweeps[1].SweepNumber = 1;
    NwbRecordingFile noCurrent = FileOf({Recording(5, 1e-3L, 0)});
    noCurrent.Sweeps[0].Data.Header.CurrentText.Set("5 mV");
    NwbRecordingFile shortCurve = FileOf({Recording(5, 1e-3L, 0)});
    shortCurve.Evaluation = NwbEvaluation{0, {1e-9}, {}, std::vector<std::uint8_t>(1054)};
    NwbRecordingFile badColumn = FileOf({Recording(2, 1e-3L, 0)});
    badColumn.Evaluation = NwbEvaluation{0, {0, 0}, {{"id", "1"}}, {}};
    NwbRecordingFile shortStimulus = FileOf({Recording(5, 1e-3L, 0)});
    shortStimulus.Sweeps[0].Stimulus = NwbStimulus{{0, 1e-10, 0}, "steps"};
    const struct {
        const NwbRecordingFile file;
        const char* error;
    } cases[] = {
        {NwbRecordingFile{}, "there is no sweep to write"},
        {twice, "sweep 1 is given twice"},
        {noCurrent, "the measuring current \"5 mV\" of sweep 1 is not a current"},
        {shortCurve, "the conductance curve has 1 values for 5 samples"},
        {badColumn, "the results column \"id\" cannot be a column of the file"},
        {shortStimulus, "the stimulus of sweep 1 has 3 values for 5 samples"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> image{1, 2};
        std::string error;
        EXPECT_FALSE(MakeNwbImage(c.file, image, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(image, (std::vector<std::uint8_t>{1, 2}));
    }
}

TEST(NwbFile, RefusesDamagedFilesWithoutCrashing) {
    const auto image = Image(FileOf({Recording(200, 1e-4L, 0)}));
    std::string error;
    NwbContents contents;
    EXPECT_FALSE(ReadNwbImage({}, contents, error));
    EXPECT_EQ(error, "is not an HDF5 file");
    EXPECT_FALSE(ReadNwbImage(std::span(image).first(image.size() / 2), contents, error));
    // Every 97th byte turned over in turn: each either reads or is refused, never more.
    // Under AddressSanitizer HDF5's metadata cache asks for the sizes such bytes announce,
    // which the sanitizer ends the program for instead of returning no memory.
    if (RunsUnderAddressSanitizer) {
        return;
    }
    for (std::size_t at = 0; at < image.size(); at += 97) {
        auto damaged = image;
        damaged[at] ^= 0xFF;
        NwbContents read;
        std::string reason;
        if (!ReadNwbImage(damaged, read, reason)) {
            EXPECT_FALSE(reason.empty()) << at;
        }
    }
    // A few bytes set at random, which soon include some that make the HDF5 library itself
    // crash: read apart from the program, such a file is refused and the program goes on.
    std::mt19937 random(20270104);
    for (int trial = 0; trial < 300; ++trial) {
        auto damaged = image;
        for (int n = 1 + static_cast<int>(random() % 8); n > 0; --n) {
            damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        }
        NwbContents read;
        std::string reason;
        if (!ReadNwbImage(damaged, read, reason)) {
            EXPECT_FALSE(reason.empty()) << trial;
        }
    }
}

} // namespace
} // namespace korvelin
