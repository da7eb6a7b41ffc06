// The NWB writer and reader together: the same input gives the same bytes, what is written
// reads back exactly (an experiment data file byte for byte), and what cannot be written or
// read is refused with a reason, whatever the bytes.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <random>
#include <tuple>

#include <string>
#include <vector>

#include <signal.h>

#include "files/nwb/hdf5_reading.h"
#include "files/nwb/nwb_format.h"
#include "files/nwb/nwb_image_helpers.h"
#include "files/nwb/nwb_image_wire.h"
#include "files/nwb/nwb_reader.h"
#include "files/nwb/nwb_writer.h"
#include "units/units.h"

namespace korvelin {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Builds recordings in memory, turns them into NWB images and checks what comes back. Recording
// makes the samples and header of one sweep, FileOf numbers the sweeps, and Image calls the
// writer. The images are read back through ReadNwbImage and NwbExperimentData, or opened with HDF5
// directly where the reader does not show an object. The same recordings also go through the wire
// format and through helper processes, and both must lead to the image that a direct call gives.
// The last tests hold the writer and the reader to their refusals.
constexpr bool RunsUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test for __has_feature stands in an #if of its own, since a compiler without that macro
// could not parse the call even behind a defined() check on the same line.
constexpr bool RunsUnderAddressSanitizer = true;
#else
constexpr bool RunsUnderAddressSanitizer = false;
#endif
#else
constexpr bool RunsUnderAddressSanitizer = false;
#endif

// Makes count samples at t0 + k * period, with a potential that repeats every 11 samples from
// -0.06 V to -0.059 V. A count of 0 gives a header without samples. Each time is computed in long
// double from k and rounded once to Real, so rounding errors do not add up along the recording.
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

// Numbers the sweeps from 1 in the order given. The recordings are taken by value, so moving them
// out leaves the caller's list as it was.
NwbRecordingFile FileOf(std::vector<ExperimentData> recordings) {
    NwbRecordingFile file;
    std::uint32_t number = 1;
    for (auto& data : recordings) {
        file.Sweeps.push_back({number++, std::move(data)});
    }
    return file;
}

// A refusal is reported as a test failure but does not end the test; the image returned is then
// empty, as MakeNwbImage leaves its output alone when it refuses.
std::vector<std::uint8_t> Image(const NwbRecordingFile& file) {
    std::vector<std::uint8_t> image;
    std::string error;
    EXPECT_TRUE(MakeNwbImage(file, image, error)) << error;
    return image;
}

TEST(NwbFile, ReadsBackEveryRecordingAsTheSameExperimentDataFile) {
    // The period decides how the times are stored: 1/1024 s is exact in binary, while 1e-4 s is
    // not, so those times are rounded and uneven in their last bits. One sample and no samples
    // leave no interval to take a rate from. The three sweeps differ in length, period and start,
    // so a mix-up between them would show.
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
            // The expected value takes the route from text over Real to double, so that it can be
            // compared exactly; the literal -5e-11 might differ in its last bits.
            EXPECT_EQ(contents.Series[i].BiasCurrent, static_cast<double>(Extended(amperes)));
            ExperimentData back;
            ASSERT_TRUE(NwbExperimentData(contents, i, back, error)) << error;
            // Comparing the encoded files covers the samples and the header texts at once, bit for
            // bit.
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
    // Ten values of 0 and then twenty of -50 pA make 30, the number of samples in the second
    // sweep; another count would be refused.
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
    // The lock is declared before the handle and so is destroyed after it: the file is closed
    // while the lock is still held. The lambda identifierOf further down relies on the same order.
    const auto lock = Hdf5Lock();
    const Hdf5Handle h5 = OpenHdf5Image(image);
    const std::string at = "/stimulus/presentation/sweep_002";
    std::vector<double> values, stamps;
    ASSERT_TRUE(Doubles(h5.Id(), at + "/data", 100, values, error)) << error;
    EXPECT_EQ(values, amperes);
    ASSERT_TRUE(Doubles(h5.Id(), at + "/timestamps", 100, stamps, error)) << error;
    EXPECT_EQ(stamps.size(), 30u);
    // The first sweep has no stimulus, so nothing may stand under its name; H5O_TYPE_UNKNOWN is
    // the answer for a missing object. The electrode of the second is a soft link to the shared
    // one, not a copy.
    EXPECT_EQ(HardLinkedType(h5.Id(), "/stimulus/presentation/sweep_001"), H5O_TYPE_UNKNOWN);
    EXPECT_EQ(SoftLinkTarget(h5.Id(), at + "/electrode"), "/general/intracellular_ephys/electrode");
}

TEST(NwbFile, IdentifiersFollowTheContent) {
    NwbRecordingFile file = FileOf({Recording(50, 1e-4L, 0)});
    const auto first = Image(file);
    // One potential changes, from -0.0593 V to 0.01 V, while the header and all times stay as they
    // were.
    file.Sweeps[0].Data.Samples[7].Potential = Real::Make(0.01L);
    const auto second = Image(file);
    NwbContents a, b;
    std::string error;
    ASSERT_TRUE(ReadNwbImage(first, a, error) && ReadNwbImage(second, b, error)) << error;
    EXPECT_NE(first, second);
    // A sample beyond what an experiment data file holds changes the identifier too.
    const auto identifierOf = [](const std::vector<std::uint8_t>& image) {
        auto lock = Hdf5Lock();
        const Hdf5Handle opened = OpenHdf5Image(image);
        return TextScalar(opened.Id(), "/identifier");
    };
    NwbRecordingFile longer = FileOf({Recording(MaxSamples + 10, 1e-4L, 0)});
    const auto before = identifierOf(Image(longer));
    // The index lies past the first MaxSamples samples but within the MaxSamples + 10 of this
    // recording, so an identifier computed from a shortened copy would stay the same.
    longer.Sweeps[0].Data.Samples[MaxSamples + 5].Potential = Real::Make(0.01L);
    // Without this check a missing identifier in the first image would compare unequal to a
    // present one and let the test pass.
    ASSERT_TRUE(before.has_value());
    EXPECT_NE(identifierOf(Image(longer)), before);
    EXPECT_EQ(ContentUuid("x"), ContentUuid("x"));
    EXPECT_NE(ContentUuid("x"), ContentUuid("y"));
    // In the text form of a UUID the groups of 8 and 4 digits with their hyphens fill positions 0
    // to 13, so position 14 holds the version digit.
    EXPECT_EQ(ContentUuid("x")[14], '8'); // a name-based UUID of version 8
}

// Files made by one version of the program are made byte for byte alike by the next: the
// SHA-256 of each file as this library version writes it. Another HDF5 version may lay the
// same objects out otherwise, so the check is bound to the one the project builds with.
TEST(NwbFile, KeepsItsBytesFromOneVersionToTheNext) {
    unsigned major = 0, minor = 0, release = 0;
    H5get_libversion(&major, &minor, &release);
    if (major != 1 || minor != 10 || release != 8) {
        GTEST_SKIP() << "the bytes are known for HDF5 1.10.8, not " << major << "." << minor << "."
                     << release;
    }
    NwbRecordingFile evaluated = FileOf({Recording(300, 1.0L / 1024, 0.5L)});
    // The slash separates the parts of a path in HDF5 and the last letter is outside ASCII, so the
    // digest also covers how such a channel name is stored.
    evaluated.Electrode = "IN 0/\xC3\xA4";
    evaluated.Evaluation =
        NwbEvaluation{0,
                      std::vector<double>(300, 2e-9),
                      {{"file", "a.cpt"}, {"empty", ""}, {"text", "\xC2\xB5S and more"}},
                      std::vector<std::uint8_t>(1054, 7)};
    NwbRecordingFile manySweeps;
    for (std::uint32_t number = 1; number <= 40; ++number) {
        // The sweeps get the numbers 3, 6 up to 120 and between 11 and 50 samples, so neither the
        // numbers nor the lengths follow from the position in the list.
        manySweeps.Sweeps.push_back({number * 3, Recording(10 + number, 1e-4L, 0)});
    }
    const struct {
        const char* what;
        NwbRecordingFile file;
        const char* sha256;
    } cases[] = {
        {"times on an exact grid", FileOf({Recording(300, 1.0L / 1024, 0.5L)}),
         "9e3821cca064318c01741512cd82fe7c2a14e07c28288589c868106d50ede479"},
        {"time stamps", FileOf({Recording(500, 1e-4L, 0)}),
         "8052e6fbb4dfa08d81b86aa41261c44c68477b7d1a72b22f3cfdb45b11066cd4"},
        {"no samples", FileOf({Recording(0, 1e-3L, 0)}),
         "2b6cc77f0862d2088b8abdff429cb8b8cac3486d368698bfd01478bbc69386b6"},
        {"an evaluation", evaluated,
         "83ea8a16a1891cb9bf291e20ca79141a8124492d06d8e5d331baa5f398b4e21b"},
        {"forty sweeps", manySweeps,
         "a0da8b6d2738da71c39d7229331cf6d97bb3ab1b078bdf149a857e62c678bac7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The digest covers every byte of the image, so a changed attribute, text or order of
        // writing shows here even if the file still reads back correctly.
        EXPECT_EQ(ContentSha256Hex(Image(c.file)), c.sha256);
    }
}

// Two sweeps, the first with its stimulus, the second evaluated, with what a plain copy of the
// numbers could lose: a -0, and texts that are not plain ASCII.
NwbRecordingFile EvaluatedFile() {
    NwbRecordingFile file = FileOf({Recording(300, 1.0L / 1024, 0.5L), Recording(20, 1e-3L, 1)});
    // The number 7 differs from both the index 1 and the position 2, so code that takes one for
    // the other gives a visibly different file.
    file.Sweeps[1].SweepNumber = 7;
    // -0 compares equal to 0, so a lost sign does not show when numbers are compared; it takes a
    // comparison of bytes.
    file.Sweeps[1].Data.Samples[3].Potential = Real::FromExact(-0.0);
    file.Electrode = "IN \xC2\xB1 0";
    file.Sweeps[0].Stimulus = NwbStimulus{std::vector<double>(300, 5e-11), "step \xC2\xB5"};
    file.Sweeps[0].Stimulus->Amperes[0] = -0.0;
    // The leading 1 is the index of the evaluated sweep, counted from 0, not its number 7. The
    // curve has 20 values because that sweep has 20 samples.
    NwbEvaluation evaluation{1, std::vector<double>(20, 2.5e-9), {}, {}};
    evaluation.Conductance[4] = -0.0;
    evaluation.Row = {{"status", "ok"}, {"message", "\xC2\xB1 and \"quoted\""}, {"empty", ""}};
    for (int k = 0; k < 1054; ++k) {
        // Since 37 is odd, k * 37 runs through all 256 byte values before it repeats, zero and 255
        // included.
        evaluation.SettingsRecord.push_back(static_cast<std::uint8_t>(k * 37));
    }
    file.Evaluation = std::move(evaluation);
    return file;
}

std::vector<std::uint8_t> Wire(const NwbRecordingFile& file) {
    WireWriter w;
    WriteNwbRecordingFile(w, file);
    return w.Written();
}

TEST(NwbWire, CarriesARecordingFileExactlyAndRefusesAnyOtherBytes) {
    // The three files are one with every optional part, one whose sweep has no samples, and one
    // without sweeps. The last travels over the wire like the others although no image can be made
    // of it.
    for (const NwbRecordingFile& file :
         {EvaluatedFile(), FileOf({Recording(0, 1e-3L, 0)}), NwbRecordingFile{}}) {
        const auto bytes = Wire(file);
        WireReader r(bytes);
        NwbRecordingFile back;
        ASSERT_TRUE(ReadNwbRecordingFile(r, back));
        EXPECT_TRUE(r.AtEnd());
        // Writing the decoded file again and comparing bytes covers every field the format
        // carries, and the sign of -0 as well.
        EXPECT_EQ(Wire(back), bytes);
        std::vector<std::uint8_t> image, imageBack;
        std::string error, errorBack;
        // The two results are compared with each other, not with true: the file without sweeps
        // must be refused on both sides, with the same error text.
        EXPECT_EQ(MakeNwbImage(file, image, error), MakeNwbImage(back, imageBack, errorBack));
        EXPECT_EQ(image, imageBack);
        EXPECT_EQ(error, errorBack);
    }
    const auto bytes = Wire(EvaluatedFile());
    // The step grows with the size: prefixes of 0 to 8 bytes are all tried, then 10, 12, 14, 16,
    // 19 and so on. This covers the leading fields densely and the long lists with few rounds.
    // Each prefix lacks at least one byte and must be refused.
    for (std::size_t size = 0; size < bytes.size(); size += 1 + size / 8) {
        WireReader r(std::span<const std::uint8_t>(bytes).first(size));
        NwbRecordingFile back;
        EXPECT_FALSE(ReadNwbRecordingFile(r, back)) << size;
    }
    // A count far beyond the bytes, where the sweeps' count stands, allocates nothing.
    auto huge = bytes;
    // The electrode comes first, as a length of 8 bytes and then its text. Its text has 7 bytes
    // here, so the sweep count begins at byte 15 and its last byte is byte 22. A new field written
    // before the sweeps would move this position.
    const std::size_t sweepsAt = 8 + EvaluatedFile().Electrode.size();
    huge[sweepsAt + 7] = 0x10;
    WireReader r(huge);
    NwbRecordingFile back;
    EXPECT_FALSE(ReadNwbRecordingFile(r, back));
}

// The helpers give the bytes and the refusals this process gives, and an image whose helper
// is lost is made here instead; that helper is not asked again.
TEST(NwbImageHelpers, MakeWhatThisProcessMakesAndStandInForALostHelper) {
    NwbRecordingFile refused = FileOf({Recording(5, 1e-3L, 0)});
    // A voltage is not a current, so this file is refused. It is in the list to show that the
    // error text also comes back unchanged from a helper.
    refused.Sweeps[0].Data.Header.CurrentText.Set("5 mV");
    const std::vector<NwbRecordingFile> files = {EvaluatedFile(), FileOf({Recording(40, 1e-4L, 0)}),
                                                 refused};
    const auto madeHere = [](const NwbRecordingFile& file) {
        std::vector<std::uint8_t> image;
        std::string error;
        const bool made = MakeNwbImage(file, image, error);
        // The tuple lets one comparison cover the result, the image and the error text.
        return std::tuple(made, image, error);
    };
    const auto madeOnHelper = [](const NwbRecordingFile& file) {
        std::vector<std::uint8_t> image;
        std::string error;
        const bool made = MakeNwbImageOnHelper(file, image, error);
        return std::tuple(made, image, error);
    };
    NwbImageHelpers helpers(2);
    ASSERT_EQ(helpers.Processes().size(), 2u);
    for (const NwbRecordingFile& file : files) {
        EXPECT_EQ(madeOnHelper(file), madeHere(file));
    }
    EXPECT_EQ(std::get<2>(madeOnHelper(refused)),
              "the measuring current \"5 mV\" of sweep 1 is not a current");
    // The ids are copied before the processes are killed, because the list that helpers gives out
    // is empty once their loss has been noticed.
    const std::vector<pid_t> processes = helpers.Processes();
    ASSERT_EQ(processes.size(), 2u);
    ::kill(processes[0], SIGKILL);
    ::kill(processes[1], SIGKILL);
    // Two rounds of three files make six requests for two dead helpers, so some requests meet a
    // helper just lost and later ones find none left. All must give what this process makes.
    for (int round = 0; round < 2; ++round) {
        for (const NwbRecordingFile& file : files) {
            EXPECT_EQ(madeOnHelper(file), madeHere(file));
        }
    }
    EXPECT_EQ(helpers.Processes(), std::vector<pid_t>{});
}

TEST(NwbFile, RefusesWhatItCannotWrite) {
    // Each recording in this test has one fault and is otherwise complete, so the error text can
    // be tied to that fault. The curve of badColumn, for example, has the two values its two
    // samples need.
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
        // The image starts with two bytes of its own, so that a refusal which cleared or partly
        // filled it would be noticed.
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
        // Leaves the test early, so the random trials further down are skipped under the sanitizer
        // as well.
        return;
    }
    for (std::size_t at = 0; at < image.size(); at += 97) {
        auto damaged = image;
        // Exclusive or with 0xFF inverts all eight bits, so the byte is sure to change, whatever
        // it was.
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
            // The right side of an assignment is evaluated before the left, so the new value is
            // drawn first and the position second. Swapping the draws would change the damage in
            // every trial. A drawn value may equal the old one.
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
