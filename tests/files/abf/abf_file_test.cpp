// The ABF reader against the reference reader's readings of real recordings
// (fixtures/abf/expected-neo.json), and its refusals of damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document/byte_codec.h"
#include "files/abf/abf_file.h"
#include "files/abf/abf_recording.h"
#include "support/kit.h"

namespace korvelin {
namespace {

// Checks the ABF reader at three levels. Real recordings are read and held against the reference
// reader's JSON; copies of their bytes are patched at known offsets to see scaling, refusals and
// memory use; and the functions that make times, potentials and stimuli are called directly with
// computed input. The patches fit the layout of the particular fixture they name, so replacing a
// recording means working out its offsets again. Expected samples are compared bit for bit with
// x87 arithmetic, and expected stimuli with waveforms written out by hand.
const std::string FixtureDir = std::string(KORVELIN_FIXTURES) + "/abf/";

std::vector<std::uint8_t> FixtureBytes(const std::string& name) {
    return testing::ReadBytes(FixtureDir + name);
}

// Overwrites four bytes in place and never grows the vector, so `at` + 4 must lie within it. The
// cast keeps the bit pattern of a negative value.
void PutI32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) {
    bytes::WriteU32(b.data() + at, static_cast<std::uint32_t>(v));
}

// The reference reader drops spaces from names and units and writes µ as u.
std::string AsReferenceWrites(std::string text) {
    std::erase(text, ' ');
    // The sign takes more than one byte in UTF-8, so its length comes from the string itself: "µV"
    // becomes "uV". Just the first one is replaced, which is enough for a unit prefix.
    const auto micro = text.find("µ");
    if (micro != std::string::npos) {
        text.replace(micro, std::string("µ").size(), "u");
    }
    return text;
}

struct Moments {
    double Mean = 0;
    double Sd = 0;
};

// Divides by n - 1, the sample standard deviation: 1, 2, 3 have the mean 2, squares summing to 2
// and so Sd 1. It needs two values or more; a single one gives 0 / 0, a NaN that no EXPECT_NEAR
// accepts.
Moments MomentsOf(const std::vector<double>& values) {
    const double n = static_cast<double>(values.size());
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
    double squares = 0;
    for (const double value : values) {
        squares += (value - mean) * (value - mean);
    }
    return {mean, std::sqrt(squares / (n - 1))};
}

void ExpectChannelMatches(const nlohmann::json& expected, const AbfLayout& layout,
                          std::size_t channel, const std::vector<double>& values) {
    const AbfChannel& info = layout.Channels[channel];
    EXPECT_EQ(AsReferenceWrites(info.Name), expected["name"].get<std::string>());
    EXPECT_EQ(AsReferenceWrites(info.Unit), expected["unit"].get<std::string>());
    // A wrong length ends the comparison here, before the indexing below. The three first values
    // and the last are then read without a further check, so each sweep compared must hold at
    // least three samples.
    ASSERT_EQ(values.size(), expected["samples"].get<std::size_t>());
    EXPECT_NEAR(1 / layout.SamplingPeriod, expected["rate_hz"].get<double>(), 1e-6);
    // One resolution step of the channel is the tolerance for values, mean and deviation alike, so
    // the same check suits channels of different units and gains.
    const double step = info.Resolution();
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(values[k], expected["first"][k].get<double>(), step) << "value " << k;
    }
    EXPECT_NEAR(values.back(), expected["last"].get<double>(), step);
    const Moments moments = MomentsOf(values);
    EXPECT_NEAR(moments.Mean, expected["mean"].get<double>(), step);
    EXPECT_NEAR(moments.Sd, expected["sd"].get<double>(), step);
}

TEST(AbfFile, ReadsEverySweepAndChannelOfTheFixturesAsTheReferenceReaderDoes) {
    std::ifstream in(FixtureDir + "expected-neo.json");
    const auto reference = nlohmann::json::parse(in);
    // Counts the recordings really compared. Without the check at the end, a reference file that
    // had lost its entries, or whose entries were all skipped, would pass; adding a recording to
    // it means raising the number there.
    int compared = 0;
    for (const auto& [name, expected] : reference.items()) {
        if (!expected.contains("sweeps")) {
            continue; // the reference reader cannot read it; see the impossible date below
        }
        SCOPED_TRACE(name);
        AbfFile file;
        std::string error;
        ASSERT_TRUE(file.Open(FixtureDir + name, error)) << error;
        EXPECT_NEAR(file.Layout().Version, expected["abf_version"].get<double>(), 1e-6);
        ASSERT_EQ(file.SweepCount(), expected["sweeps"].size());
        std::vector<double> values;
        for (std::size_t sweep = 0; sweep < file.SweepCount(); ++sweep) {
            const auto& channels = expected["sweeps"][sweep];
            ASSERT_EQ(file.ChannelCount(), channels.size());
            for (std::size_t channel = 0; channel < channels.size(); ++channel) {
                SCOPED_TRACE("sweep " + std::to_string(sweep + 1) + ", channel " +
                             std::to_string(channel + 1));
                ASSERT_TRUE(file.ReadSweep(sweep, channel, values, error)) << error;
                ExpectChannelMatches(channels[channel], file.Layout(), channel, values);
            }
        }
        ++compared;
    }
    EXPECT_EQ(compared, 7);
}

TEST(AbfFile, ReadsTheHeaderThatTheFixturesCarry) {
    AbfFile file;
    std::string error;
    ASSERT_TRUE(file.Open(FixtureDir + "File_axon_3.abf", error)) << error;
    EXPECT_EQ(file.Layout().VersionText, "1.83");
    EXPECT_EQ(file.Layout().ProtocolName, "Cc_stim ONL");
    ASSERT_TRUE(file.Layout().Start.has_value());
    EXPECT_EQ(StartText(*file.Layout().Start), "2005-06-11 14:15:28");
    EXPECT_EQ(ChannelList(file.Layout()), "stim (V), VmRK (mV)");

    // The same reader object opens a second file, so this also checks that nothing of the first
    // header stays behind: the protocol name has to become empty, not remain "Cc_stim ONL".
    ASSERT_TRUE(file.Open(FixtureDir + "2018_12_09_pCLAMP11_0001.abf", error)) << error;
    EXPECT_EQ(file.Layout().VersionText, "2.9");
    EXPECT_EQ(file.Layout().ProtocolName, ""); // recorded "(untitled)"
}

// Whether an output keeps its last epoch's level between sweeps instead of the holding level.
TEST(AbfFile, ReadsWhatAnOutputHoldsBetweenSweeps) {
    AbfFile file;
    std::string error;
    for (const auto& [name, keeps] : {std::pair<std::string, bool>{"171116sh_0016.abf", true},
                                      {"2020_03_02_0000.abf", false},
                                      {"File_axon_3.abf", false}}) {
        ASSERT_TRUE(file.Open(FixtureDir + name, error)) << error;
        EXPECT_EQ(file.Layout().Protocol.Outputs.at(0).KeepsLastLevel, keeps) << name;
    }
    std::vector<std::uint8_t> bytes = FixtureBytes("File_axon_3.abf");
    bytes[2306] = 1; // output 1 of ABF 1
    ASSERT_TRUE(file.Open(bytes, "File_axon_3.abf", error)) << error;
    // Output 0 must stay as it was while output 1 changes: a reader that took one flag for both
    // outputs would fail here.
    EXPECT_FALSE(file.Layout().Protocol.Outputs.at(0).KeepsLastLevel);
    EXPECT_TRUE(file.Layout().Protocol.Outputs.at(1).KeepsLastLevel);

    // ABF 2 output records of 44 bytes end before that field: the protocol is still read, and
    // the level between sweeps is not taken to be the holding level.
    ASSERT_TRUE(file.Open(FixtureDir + "2020_03_02_0000.abf", error)) << error;
    // Taken before the patched copy is opened into the same object, which replaces the layout it
    // comes from.
    const double holding = file.Layout().Protocol.Outputs.at(0).Holding;
    bytes = FixtureBytes("2020_03_02_0000.abf");
    // The section table starts at byte 76 with 16 bytes a section, and the second four-byte field
    // of a section is its entry size. For section 2 that is 76 + 32 + 4 = 112. The two low bytes
    // written below make the size 44; the two high ones stay as they are.
    constexpr std::size_t DacEntryBytesAt = 76 + 2 * 16 + 4;
    bytes[DacEntryBytesAt] = 44;
    bytes[DacEntryBytesAt + 1] = 0;
    ASSERT_TRUE(file.Open(bytes, "2020_03_02_0000.abf", error)) << error;
    EXPECT_EQ(file.Layout().Protocol.Unreadable, "");
    EXPECT_EQ(file.Layout().Protocol.Outputs.at(0).Holding, holding);
    EXPECT_TRUE(file.Layout().Protocol.Outputs.at(0).KeepsLastLevel);
}

// An ABF 1 version is a float: shown as stored, never rounded up into ABF 2.
TEST(AbfFile, ShowsAnAbf1VersionAsTheHeaderStoresIt) {
    // The middle value is the largest float below 2, about 1.99999988. Its text has just enough
    // digits to tell it from its neighbours; two decimals would show it as 2.00, a version of the
    // other format.
    const std::pair<float, const char*> cases[] = {
        {1.99999f, "1.99999"}, {std::nextafter(2.0f, 0.0f), "1.9999999"}, {1.65f, "1.65"}};
    for (const auto& [version, text] : cases) {
        auto bytes = FixtureBytes("File_axon_3.abf");
        // Bytes 4 to 7 hold the version of an ABF 1 file as a float, so its bit pattern is
        // written, not its value converted to an integer.
        bytes::WriteU32(bytes.data() + 4, std::bit_cast<std::uint32_t>(version));
        AbfFile file;
        std::string error;
        ASSERT_TRUE(file.Open(bytes, "cell.abf", error)) << error;
        EXPECT_EQ(file.Layout().VersionText, text);
        EXPECT_LT(file.Layout().Version, 2.0) << text;
    }
}

TEST(AbfFile, ReadsTheSamplesUnderAnImpossibleDate) {
    AbfFile file;
    std::string error;
    ASSERT_TRUE(file.Open(FixtureDir + "invalidDate-abf1.abf", error)) << error;
    EXPECT_FALSE(file.Layout().Start.has_value());
    EXPECT_EQ(file.Layout().VersionText, "1.3");
    ASSERT_EQ(file.SweepCount(), 50u); // episodic without a sweep table: equal sweeps
    ASSERT_EQ(file.ChannelCount(), 1u);
    EXPECT_EQ(file.Layout().Channels[0].Unit, "pA");
    std::vector<double> values;
    // Sweep 49 is the last of the 50, so a wrong sweep length would add up to its largest shift
    // here. With no reference values for this recording, the test settles for the sample count and
    // for finite values below 1000 pA.
    ASSERT_TRUE(file.ReadSweep(49, 0, values, error)) << error;
    EXPECT_EQ(values.size(), 2400u);
    EXPECT_TRUE(std::all_of(values.begin(), values.end(),
                            [](double v) { return std::isfinite(v) && std::fabs(v) < 1000; }));
}

using Damage = std::function<void(std::vector<std::uint8_t>&)>;

void PutFloat(std::vector<std::uint8_t>& b, std::size_t at, float v) {
    bytes::WriteU32(b.data() + at, std::bit_cast<std::uint32_t>(v));
}

// A channel's instrument offset and signal offset, set to 0.75 and 0.25, move each of its
// values by their difference, in the channel's unit after the gains: the reference reader's
// scaling. Set for every channel record of ABF 2 and every input of ABF 1.
TEST(AbfFile, ShiftsAChannelByItsInstrumentOffsetLessItsSignalOffset) {
    const auto abf2 = [](std::vector<std::uint8_t>& b) {
        // A section entry holds a block number, an entry size and an entry count, four bytes each.
        // Blocks have 512 bytes, hence the multiplication. The size is read from the file instead
        // of assumed, since the two ABF 2 fixtures may have records of different lengths.
        constexpr std::size_t AdcSection = 76 + 16;
        const std::size_t first = bytes::ReadU32(b.data() + AdcSection) * 512;
        const std::size_t size = bytes::ReadU32(b.data() + AdcSection + 4);
        for (std::size_t k = 0; k < bytes::ReadU32(b.data() + AdcSection + 8); ++k) {
            PutFloat(b, first + k * size + 44, 0.75f);
            PutFloat(b, first + k * size + 52, 0.25f);
        }
    };
    const auto abf1 = [](std::vector<std::uint8_t>& b) {
        // ABF 1 keeps each kind of offset in an array of 16 floats, one for each input, so all are
        // set whichever inputs the recording sampled. The arrays start at bytes 986 and 1114 and
        // take 64 bytes each.
        for (std::size_t input = 0; input < 16; ++input) {
            PutFloat(b, 986 + 4 * input, 0.75f);
            PutFloat(b, 1114 + 4 * input, 0.25f);
        }
    };
    const std::pair<const char*, Damage> cases[] = {
        {"17o05027_ic_ramp.abf", abf2},
        {"2020_03_02_0000.abf", abf2},
        {"File_axon_3.abf", abf1},
    };
    for (const auto& [fixture, setOffsets] : cases) {
        SCOPED_TRACE(fixture);
        auto bytes = FixtureBytes(fixture);
        AbfFile plain;
        std::string error;
        ASSERT_TRUE(plain.Open(bytes, "plain.abf", error)) << error;
        setOffsets(bytes);
        AbfFile shifted;
        ASSERT_TRUE(shifted.Open(bytes, "shifted.abf", error)) << error;
        std::vector<double> before;
        std::vector<double> after;
        for (std::size_t channel = 0; channel < plain.ChannelCount(); ++channel) {
            ASSERT_TRUE(plain.ReadSweep(0, channel, before, error)) << error;
            ASSERT_TRUE(shifted.ReadSweep(0, channel, after, error)) << error;
            ASSERT_EQ(after.size(), before.size());
            // Checks one value in 997 to stay quick. The expected shift is 0.75 - 0.25 = 0.5, and
            // the tolerance grows with the value because the rounding of a double does too.
            for (std::size_t k = 0; k < after.size(); k += 997) {
                EXPECT_NEAR(after[k], before[k] + 0.5, 1e-9 * (1 + std::fabs(before[k])))
                    << "channel " << channel << ", value " << k;
            }
        }
    }
}

// One way of spoiling a fixture: Apply edits a fresh copy of its bytes, and Reason is a part of
// the message that opening it must give. What only labels the case in a failure.
struct DamageCase {
    const char* Fixture;
    const char* What;
    Damage Apply;
    const char* Reason;
};

TEST(AbfFile, RefusesADamagedFileNamingWhatIsWrong) {
    constexpr std::size_t Abf2Sections = 76;
    // Section 15 is the sweep table, so its entry lies at 76 + 240 = 316. In the ramp fixture the
    // table itself starts at block 170, with eight bytes a sweep: the start, then the length. Byte
    // 170 * 512 + 12 is therefore the length of the second sweep, which is why that case expects
    // sweep 2 in its message.
    constexpr std::size_t Abf2Synch = Abf2Sections + 16 * 15;
    const std::vector<DamageCase> cases = {
        {"17o05027_ic_ramp.abf", "empty", [](auto& b) { b.clear(); }, "it is too short"},
        {"17o05027_ic_ramp.abf", "not ABF", [](auto& b) { b[3] = 'X'; }, "not an ABF file"},
        {"17o05027_ic_ramp.abf", "cut in the header", [](auto& b) { b.resize(300); },
         "the file ends in its header"},
        {"17o05027_ic_ramp.abf", "cut in the samples", [](auto& b) { b.resize(40000); },
         "it is truncated"},
        {"17o05027_ic_ramp.abf", "version 3", [](auto& b) { b[7] = 3; }, "version 3.6"},
        {"17o05027_ic_ramp.abf", "no channel", [](auto& b) { PutI32(b, Abf2Sections + 16 + 8, 0); },
         "names 0 channels"},
        {"17o05027_ic_ramp.abf", "sweep table beyond the file",
         [](auto& b) { PutI32(b, Abf2Synch, 100000); }, "the file ends in its sweep table"},
        {"17o05027_ic_ramp.abf", "sweep longer than the samples",
         [](auto& b) { PutI32(b, 170 * 512 + 12, 50000); }, "sweep 2 lies beyond"},
        {"17o05027_ic_ramp.abf", "resolution 0", [](auto& b) { PutI32(b, 512 + 118, 0); },
         "channel 1 has no usable scaling"},
        {"File_axon_3.abf", "ABF 1 cut in the header", [](auto& b) { b.resize(1000); },
         "the header ends early"},
        {"File_axon_3.abf", "ABF 1 cut in the samples", [](auto& b) { b.resize(300000); },
         "it is truncated"},
        {"File_axon_3.abf", "ABF 1 with 17 channels", [](auto& b) { b[120] = 17; },
         "names 17 channels"},
        {"File_axon_3.abf", "ABF 1 channel of no input", [](auto& b) { b[412] = 40; },
         "channel 2 names no input"},
    };
    for (const DamageCase& damage : cases) {
        SCOPED_TRACE(damage.What);
        auto bytes = FixtureBytes(damage.Fixture);
        damage.Apply(bytes);
        AbfFile file;
        std::string error;
        ASSERT_FALSE(file.Open(bytes, "cell.abf", error));
        // The message must begin with this sentence and name the file as the caller gave it,
        // "cell.abf", not as the fixture is called. The reason may stand anywhere after it.
        EXPECT_EQ(error.rfind("Cannot read cell.abf as an ABF recording: ", 0), 0u) << error;
        EXPECT_NE(error.find(damage.Reason), std::string::npos) << error;
    }
}

struct OpenInChild {
    int Status = -1;       // 0: refused as expected, 1: opened, 2: refused otherwise
    long PeakMemoryMb = 0; // of the child that opened it
};

// Opens `path` in a child process, so that its peak memory is its own, and a reader that
// allocates what the file announces does not take the test down with it.
OpenInChild OpenMeasured(const std::string& path, const std::string& reason) {
    const pid_t child = ::fork();
    // The child leaves through _exit, which skips exit handlers and the flushing of stdio buffers
    // copied from the parent; otherwise test output could appear twice. Its exit code is the only
    // result it hands back.
    if (child == 0) {
        AbfFile file;
        std::string error;
        const bool opened = file.Open(path, error);
        ::_exit(opened ? 1 : error.find(reason) != std::string::npos ? 0 : 2);
    }
    int status = 0;
    rusage usage{};
    OpenInChild result;
    // Status stays -1 when the fork fails or a signal ends the child, for example when memory runs
    // out, so such an end counts as a failure and is not mistaken for a refusal.
    if (child > 0 && ::wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) {
        result.Status = WEXITSTATUS(status);
    }
    // Linux gives ru_maxrss in kilobytes.
    result.PeakMemoryMb = usage.ru_maxrss / 1024;
    return result;
}

// Sparse files of 2 and 4 GB (a few kilobytes on disk) whose headers announce a sweep table
// of as many entries as the file could hold: refused before anything is allocated for it.
TEST(AbfFile, RefusesAnnouncedCountsBeforeAllocatingThem) {
    // The section's count is its third field, 8 bytes into the entry; the table it counts starts
    // at block 170. ABF 1 has the count at byte 96 of the header and, in this fixture, the table
    // at block 823.
    constexpr std::size_t Abf2Synch = 76 + 16 * 15;
    constexpr std::size_t Abf1SynchAt = 823 * 512;
    struct Case {
        const char* Fixture;
        std::uint64_t Size;
        std::size_t CountAt;
        std::uint64_t TableAt;
    };
    const Case cases[] = {
        {"17o05027_ic_ramp.abf", 2ull << 30, Abf2Synch + 8, 170 * 512},
        {"17o05027_ic_ramp.abf", 4ull << 30, Abf2Synch + 8, 170 * 512},
        {"File_axon_3.abf", 2ull << 30, 96, Abf1SynchAt},
        {"File_axon_3.abf", 4ull << 30, 96, Abf1SynchAt},
    };
    testing::TempDir dir;
    for (const Case& c : cases) {
        const std::string what =
            std::string(c.Fixture) + ", " + std::to_string(c.Size >> 30) + " GB";
        SCOPED_TRACE(what);
        auto bytes = FixtureBytes(c.Fixture);
        // Eight bytes an entry: for 2 GB and a table at byte 87040, (2147483648 - 87040) / 8 =
        // 268424576 sweeps. The file is thus long enough for the table it announces, and a check
        // against its length alone would let the count through. The cap keeps the count within the
        // signed field it is written to.
        const std::uint64_t count = std::min<std::uint64_t>((c.Size - c.TableAt) / 8, 0x7FFFFFFF);
        PutI32(bytes, c.CountAt, static_cast<std::int32_t>(count));
        const std::string path = (dir / "sparse.abf").string();
        {
            // The inner block closes the stream, so the bytes are in the file before it is
            // resized. Extending it then leaves a hole instead of writing gigabytes.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        std::filesystem::resize_file(path, c.Size);
        const OpenInChild opened =
            OpenMeasured(path, "announces " + std::to_string(count) + " sweeps");
        EXPECT_EQ(opened.Status, 0);
        // The smallest table announced for a 2 GB file would itself need about 2 GB, far above
        // this limit, while an ordinary run of the reader stays well below it.
        EXPECT_LT(opened.PeakMemoryMb, 256);
    }
}

// Reading in pieces keeps the right samples across the pieces' ends, for every step and limit.
TEST(AbfFile, KeepsEveryKthSampleUpToALimit) {
    AbfFile file;
    std::string error;
    ASSERT_TRUE(file.Open(FixtureDir + "File_axon_3.abf", error)) << error;
    std::vector<double> all;
    std::vector<double> kept;
    for (std::size_t channel : {0u, 1u}) {
        ASSERT_TRUE(file.ReadSweep(4, channel, all, error)) << error;
        for (const auto& [every, keep] : {std::pair<std::size_t, std::size_t>{1, 20644},
                                          {2, 100000},
                                          {3, 5000},
                                          {7, 2949},
                                          {8193, 10}}) {
            SCOPED_TRACE("channel " + std::to_string(channel) + ", every " + std::to_string(every));
            ASSERT_TRUE(file.ReadSweep(4, channel, every, keep, kept, error)) << error;
            std::vector<double> expected;
            // The expected values come from the whole sweep by the plain rule: take sample 0 and
            // each `every`th after it, and stop at the end of the sweep or at `keep` values,
            // whichever comes first. With 3 and 5000, the last one wanted is sample 14997.
            for (std::size_t k = 0; k < all.size() && expected.size() < keep; k += every) {
                expected.push_back(all[k]);
            }
            EXPECT_EQ(kept, expected);
        }
    }
}

// The same recording with its samples stored as floats in the channel's unit.
TEST(AbfFile, ReadsFloatSamples) {
    auto bytes = FixtureBytes("2018_12_09_pCLAMP11_0001.abf");
    AbfFile original;
    std::string error;
    ASSERT_TRUE(original.Open(bytes, "int.abf", error)) << error;
    const AbfLayout& layout = original.Layout();
    // The new file is put together in the order header, samples, padding, sweep table. Keeping all
    // bytes up to DataOffset leaves the samples starting where the header says; only what comes
    // after them moves.
    std::vector<std::uint8_t> floats(
        bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(layout.DataOffset));
    std::vector<double> values;
    for (std::size_t sweep = 0; sweep < original.SweepCount(); ++sweep) {
        ASSERT_TRUE(original.ReadSweep(sweep, 0, values, error)) << error;
        for (const double value : values) {
            floats.resize(floats.size() + 4);
            bytes::WriteU32(floats.data() + floats.size() - 4,
                            std::bit_cast<std::uint32_t>(static_cast<float>(value)));
        }
    }
    constexpr std::size_t Sections = 76, Data = Sections + 16 * 10, Synch = Sections + 16 * 15;
    const std::size_t synchAt = bytes::ReadU32(bytes.data() + Synch) * 512;
    // Ten sweeps of eight bytes. The table is carried over unchanged although each sample now
    // takes four bytes, because its starts and lengths count samples, not bytes.
    const std::vector<std::uint8_t> table(bytes.begin() + static_cast<std::ptrdiff_t>(synchAt),
                                          bytes.begin() +
                                              static_cast<std::ptrdiff_t>(synchAt + 80));
    // Sections are addressed by block, so the table must start on a multiple of 512: a length of
    // 1000 becomes 1511 / 512 = 2 blocks, 1024 bytes. The padding has to come before the block
    // number is written and the table appended.
    floats.resize((floats.size() + 511) / 512 * 512);
    PutI32(floats, Synch, static_cast<std::int32_t>(floats.size() / 512));
    floats.insert(floats.end(), table.begin(), table.end());
    floats[30] = 1; // samples as floats
    PutI32(floats, Data + 4, 4);

    AbfFile file;
    ASSERT_TRUE(file.Open(floats, "float.abf", error)) << error;
    ASSERT_EQ(file.SweepCount(), 10u);
    std::vector<double> read;
    // The last sweep lies farthest into the data, where a wrong sample size would shift the
    // reading most.
    ASSERT_TRUE(file.ReadSweep(9, 0, read, error)) << error;
    ASSERT_TRUE(original.ReadSweep(9, 0, values, error)) << error;
    ASSERT_EQ(read.size(), values.size());
    for (std::size_t k = 0; k < read.size(); ++k) {
        // Rounding a double to a float changes it by at most one part in 2^24, about 6e-8, so 1e-7
        // of the value leaves room for nothing more. A value of 0 must come back as exactly 0.
        EXPECT_NEAR(read[k], values[k], std::fabs(values[k]) * 1e-7) << k;
    }
}

TEST(AbfFile, KeepsOnlyAStartThatCanExist) {
    struct Case {
        long long Date;
        long long Seconds;
        const char* Text; // "" when there is none
    };
    // Dates are the digits of year, month and day, and a six-digit one counts from 1900: 960229 is
    // 29 February 1996. 50831 seconds are 14 * 3600 + 7 * 60 + 11. The year 2000 has a 29 February
    // and 1900 has none, and 86399 is the last second of a day.
    const Case cases[] = {
        {20171116, 50831, "2017-11-16 14:07:11"},
        {960229, 0, "1996-02-29 00:00:00"},
        {20000229, 86399, "2000-02-29 23:59:59"},
        {19000229, 0, ""},
        {20171131, 0, ""},
        {20171300, 0, ""},
        {-1, -1, ""},
        {20171116, 86400, ""},
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        const auto start = MakeAbfStart(c.Date, c.Seconds);
        EXPECT_EQ(start ? StartText(*start) : "", c.Text) << c.Date << " " << c.Seconds;
    }
}

TEST(AbfFile, NamesTheProtocolByItsFileName) {
    EXPECT_EQ(ProtocolNameFromPath("C:\\Axon\\rk400\\0.1G\\Cc_stim ONL.pro"), "Cc_stim ONL");
    EXPECT_EQ(ProtocolNameFromPath("S:/Protocols/ic ramp.pro"), "ic ramp");
    EXPECT_EQ(ProtocolNameFromPath("(untitled)"), "");
    // The explicit length keeps the leading zero byte, which a plain literal would take as its
    // end. The name must stop at that byte and be empty, whatever follows it in the field.
    EXPECT_EQ(ProtocolNameFromPath(std::string("\0junk", 5)), "");
}

// The times and potentials of an ABF sweep as x87 arithmetic forms them and rounds them to a
// Real, which the double arithmetic must give bit for bit.
std::optional<Real> X87Time(std::uint64_t k, double period) {
    // The cast comes before the multiplication, so the product is formed in extended precision and
    // rounded only once to a Real. A product in double would already be rounded.
    return Real::FromExtended(static_cast<Extended>(k) * period);
}
std::optional<Real> X87Volts(double value, double unitsPerVolt) {
    return Real::FromExtended(static_cast<Extended>(value) / unitsPerVolt);
}
// A refused conversion becomes "none", so comparing these strings also demands that both sides
// refuse the same inputs.
std::string BytesOf(const std::optional<Real>& real) {
    if (!real) {
        return "none";
    }
    const Real::Bytes bytes = real->ToBytes();
    return std::string(bytes.begin(), bytes.end());
}
constexpr double UnitsPerVolt[] = {1.0, 1e3, 1e6};

// 1 + (2i + 1) 2^-40: halfway between two neighbouring 40-bit numbers, and the doubles
// beside it.
std::vector<double> NearMidpoints(std::uint64_t count, double scale) {
    std::vector<double> near;
    for (std::uint64_t i = 0; i < count; ++i) {
        // Odd multiples of 2^-40 fall halfway between 40-bit neighbours, which lie 2^-39 apart
        // from 1 to 2. The factor 7919 spreads them out: i = 0 gives 1 + 2^-40 and i = 1 gives 1 +
        // 15839 * 2^-40. Multiplying by `scale` brings the quotient back to the midpoint, or close
        // beside it, once the potential is divided by the same number.
        const double midpoint = (1 + static_cast<double>(2 * i * 7919 + 1) * 0x1p-40) * scale;
        near.insert(near.end(),
                    {midpoint, std::nextafter(midpoint, 0.0), std::nextafter(midpoint, 4 * scale)});
    }
    return near;
}

TEST(AbfSamples, PotentialsAreTheX87OnesForEveryStoredValue) {
    // Every 16-bit sample through the scaling of each fixture's channels and some others,
    // then values whose quotient lies on or beside a rounding midpoint, and floats.
    std::vector<std::pair<double, double>> scalings = {
        {1.0, 0.0}, {0.030517578125, 0.0}, {1.0 / 3.2768, -12.3}, {0.1, 0.5}, {-7e-5, 1e-9}};
    for (const auto& entry : std::filesystem::directory_iterator(FixtureDir)) {
        AbfFile file;
        std::string error;
        // Whatever the reader refuses, such as the JSON in the same directory, adds no scaling.
        if (file.Open(entry.path(), error)) {
            for (const AbfChannel& channel : file.Layout().Channels) {
                scalings.emplace_back(channel.Gain, channel.Offset);
            }
        }
    }
    const auto check = [](double value) {
        for (const double perVolt : UnitsPerVolt) {
            ASSERT_EQ(BytesOf(AbfVolts(value, perVolt)), BytesOf(X87Volts(value, perVolt)))
                << std::hexfloat << value << " / " << perVolt;
        }
    };
    for (const auto& [gain, offset] : scalings) {
        for (int raw = -32768; raw <= 32767; ++raw) {
            check(raw * gain + offset);
        }
    }
    for (const double scale : UnitsPerVolt) {
        for (const double near : NearMidpoints(20000, scale)) {
            check(near);
            check(-near);
        }
    }
    std::mt19937 random(2024);
    for (int i = 0; i < 200000; ++i) {
        // Random bit patterns instead of random numbers, so that all exponents turn up, along with
        // infinities, NaNs and denormals. The cast makes 32 bits of the generator's result, whose
        // type may be wider.
        check(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(random()))));
    }
    // Zeros of both signs, values about the largest and the smallest a Real can hold, infinities
    // and a NaN. Each is tried again times 1e6, so that it meets the same limits after the
    // division by 1e6.
    for (const double edge : {0.0, -0.0, 1.7e38, -1.7e38, 1e-40, 0x1p-128, 0x1p-127 * 0.999999,
                              HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        check(edge);
        check(edge * 1e6);
    }
}

// A whole sweep, made many samples at a time, with the rare values (midpoints, zeros) among
// ordinary ones, with and without --every; and one value beyond a Real's range refused.
TEST(AbfSamples, ASweepHasTheX87TimesAndPotentialsAndTheirRange) {
    AbfLayout layout;
    layout.SamplingPeriod = 20e-6;
    layout.Channels = {AbfChannel{"IN 0", "mV", 0.1, 0}};
    std::vector<double> values;
    for (int k = 0; k < 3000; ++k) {
        values.push_back((k % 700 - 350) * 0.030517578125);
    }
    const std::vector<double> near = NearMidpoints(20, 1e3); // 60 values, 37 apart
    for (std::size_t k = 0; k < near.size(); ++k) {
        // The 60 values go to indexes 0, 37, 74 and so on up to 2183, with alternating signs. They
        // are in millivolts, hence the scale of 1e3, and land between ordinary values, so one
        // group of samples has to handle both kinds.
        values[k * 37] = near[k] * (k % 2 == 0 ? 1 : -1);
    }
    values[2999] = 0;
    for (const int every : {1, 3}) {
        SCOPED_TRACE(every);
        // `values` stands for samples already thinned, so the sweep in the layout is `every` times
        // as long. Time still counts the original samples: with 3, value 1 is sample 3, at 60
        // microseconds.
        layout.Sweeps = {{0, values.size() * static_cast<std::size_t>(every)}};
        AbfSweepSamples made;
        std::string error;
        ASSERT_TRUE(AbfSweepSamplesOf(layout, 0, 0, every, values, made, error)) << error;
        ASSERT_EQ(made.Samples.size(), values.size());
        for (std::size_t j = 0; j < values.size(); ++j) {
            ASSERT_EQ(BytesOf(made.Samples[j].Time), BytesOf(X87Time(j * every, 20e-6))) << j;
            ASSERT_EQ(BytesOf(made.Samples[j].Potential), BytesOf(X87Volts(values[j], 1e3))) << j;
        }
        // Converting to a Real keeps the order of the values, so the range can be expected from
        // the smallest and largest double, without searching the converted samples.
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        EXPECT_EQ(BytesOf(made.Lowest), BytesOf(X87Volts(*low, 1e3)));
        EXPECT_EQ(BytesOf(made.Highest), BytesOf(X87Volts(*high, 1e3)));
    }
    // 1e300 mV is 1e297 V, far beyond a Real. The message counts samples from 0 but sweeps from 1,
    // so index 1234 of sweep 0 is "sample 1234 of sweep 1".
    values[1234] = 1e300;
    AbfSweepSamples made;
    std::string error;
    EXPECT_FALSE(AbfSweepSamplesOf(layout, 0, 0, 1, values, made, error));
    EXPECT_EQ(error, "sample 1234 of sweep 1 is beyond the range of the file's numbers");
}

TEST(AbfSamples, TimesAreTheX87OnesOverLongSweepsAndAwkwardPeriods) {
    // The last two are there to overflow: 1e300 does so from sample 1 on, 1e30 only in the long
    // sweeps, and sample 0 is time 0 for both. The two ways of computing must agree on where the
    // refusals begin.
    std::vector<double> periods = {5e-5, 1e-4, 1.0 / 3, 0x1p-20, 20e-6, 1e-9, 1e30, 1e300};
    for (const float interval : {10.0f, 12.5f, 33.3f, 0.7f}) {
        periods.push_back(static_cast<double>(interval) * 1e-6); // as the headers give it
    }
    for (const double near : NearMidpoints(200, 0x1p-14)) {
        periods.insert(periods.end(), {near, near / 3, near / 5});
    }
    std::mt19937_64 random(2025);
    for (int i = 0; i < 200; ++i) {
        // The shift leaves 52 random bits, which fill the fraction of a double exactly and give a
        // number from 1 to below 2. The exponent then runs from -40 to 19.
        periods.push_back(std::ldexp(1 + static_cast<double>(random() >> 12) * 0x1p-52,
                                     static_cast<int>(random() % 60) - 40));
    }
    std::vector<std::uint64_t> steps;
    for (std::uint64_t k = 0; k < 5000; ++k) {
        steps.push_back(k);
    }
    // Sample numbers on both sides of powers of two. From 2^53 on a double cannot hold each
    // integer, 2^53 + 1 being the first it misses, while the extended type still can; arithmetic
    // in double has to make up for that.
    for (const int bits : {31, 32, 40, 52, 53, 54, 63}) {
        const std::uint64_t top = std::uint64_t{1} << bits;
        steps.insert(steps.end(), {top - 3, top - 1, top, top + 1, top + 3});
        steps.push_back(random() % top);
    }
    for (const double period : periods) {
        for (const std::uint64_t k : steps) {
            ASSERT_EQ(BytesOf(AbfSampleTime(k, period)), BytesOf(X87Time(k, period)))
                << k << " x " << std::hexfloat << period;
        }
    }
}

// One output in pA held at 5 pA: epoch 1 a step of 20 samples at 50 pA, 10 pA more each sweep;
// epoch 2 off; epoch 3 a step of 10 samples, 2 more each sweep, at -30 pA. A sweep of 640
// samples holds its first 10.
AbfProtocol StepProtocol() {
    AbfOutput output;
    output.Unit = "pA";
    output.Holding = 5;
    output.WaveformEnabled = true;
    output.WaveformSource = 1;
    // Each epoch lists its type, level, level step a sweep, duration and duration step a sweep.
    output.Epochs = {{1, 50, 10, 20, 0}, {0, 99, 0, 7, 0}, {1, -30, 0, 10, 2}};
    AbfProtocol protocol;
    protocol.Outputs = {output};
    protocol.Lists.resize(2);
    // The level of epoch 1 is parameter 21 and those of the next epochs follow it, so epoch 3 has
    // 23. The tests of user lists build on this numbering.
    protocol.EpochLevelParameter = 21;
    return protocol;
}

// Sweep 2 of StepProtocol, or `thirdLevel` in place of its epoch 3's level.
std::vector<double> SweepTwo(double thirdLevel = -30) {
    // Sweeps count from 0. 640 / 64 = 10 samples of holding come first; epoch 1 then has 50 + 2 *
    // 10 = 70 pA for 20 samples, to 30. The epoch that is off takes no time, and epoch 3 lasts 10
    // + 2 * 2 = 14, to 44. The levels are written as products with 1e-12, since they are compared
    // for equality and another way of writing them might differ in the last bit.
    std::vector<double> amperes(640, 5 * 1e-12);
    std::fill(amperes.begin() + 10, amperes.begin() + 30, 70 * 1e-12);
    std::fill(amperes.begin() + 30, amperes.begin() + 44, thirdLevel * 1e-12);
    return amperes;
}

std::vector<double> EveryThird(const std::vector<double>& values) {
    std::vector<double> kept;
    for (std::size_t k = 0; k < values.size(); k += 3) {
        kept.push_back(values[k]);
    }
    return kept;
}

TEST(AbfStimulus, IsTheEpochTableAsTheSweepPlaysIt) {
    AbfProtocol protocol = StepProtocol();
    const AbfProtocolStimulus whole = ProtocolStimulusOf(protocol, 2, 640, 1, nullptr, "");
    EXPECT_EQ(whole.Why, "");
    EXPECT_EQ(whole.Amperes, SweepTwo());
    EXPECT_EQ(ProtocolStimulusOf(protocol, 2, 640, 3, nullptr, "").Amperes, EveryThird(SweepTwo()));
    EXPECT_EQ(ProtocolStimulusOf(protocol, 2, 0, 1, nullptr, "").Why, "the sweep has no samples");
    // A user list of epoch 3's level is applied to that epoch, repeating after its end.
    protocol.Lists[1] = {true, 21 + 2, true, " -1, -2 ,"};
    // The list has two entries, the final comma adding none. Sweep 2 is the third sweep, so
    // repeating brings it back to the first entry, -1 pA in place of -30.
    EXPECT_EQ(ProtocolStimulusOf(protocol, 2, 640, 1, nullptr, "").Amperes, SweepTwo(-1));
    // The current of a sample keeps its own rule: a list of another epoch leaves it unknown.
    EXPECT_EQ(ProtocolCurrentAt(protocol, 2, 640, 15, nullptr, "").Why,
              "a user list varies parameter 23 of the protocol from sweep to sweep");
}

TEST(AbfStimulus, IsRefusedWhereTheProtocolLeavesItInDoubt) {
    const struct {
        // Changes a fresh StepProtocol, which is then asked for sweep 2. So a duration step of -10
        // gives 10 - 20 = -10 samples, and the list "1, 2," is one entry short. In "1, x, 3" the
        // entry for this sweep is readable, yet the whole list is refused.
        std::function<void(AbfProtocol&)> Change;
        std::string Why; // empty: the waveform is given
    } cases[] = {
        {[](AbfProtocol& p) { p.Unreadable = "its stimulus section is damaged"; },
         "its stimulus section is damaged"},
        {[](AbfProtocol& p) { p.ActiveOutput = 1; },
         "the file names no output channel of its stimulus"},
        {[](AbfProtocol& p) { p.Outputs[0].Unit = "mV"; },
         "its output channel 0 is in \"mV\", not in a unit of current"},
        {[](AbfProtocol& p) { p.Outputs[0].WaveformEnabled = false; },
         "its output channel 0 is not enabled"},
        {[](AbfProtocol& p) { p.Outputs[0].WaveformSource = 2; },
         "its output channel 0 takes its waveform from a stimulus file, not the epoch table"},
        {[](AbfProtocol& p) { p.Outputs[0].KeepsLastLevel = true; },
         "its output channel 0 keeps the last epoch's level between sweeps, not the holding "
         "level"},
        {[](AbfProtocol& p) { p.Outputs[0].Epochs[0].Type = 2; },
         "its epoch 1 is a ramp, whose value at each sample the file does not state"},
        {[](AbfProtocol& p) { p.Outputs[0].Epochs[2].Type = 3; },
         "its epoch 3 is of type 3, neither a step nor a ramp"},
        {[](AbfProtocol& p) { p.Outputs[0].Epochs[2].DurationIncrement = -10; },
         "its epoch 3 lasts -10 samples in this sweep"},
        {[](AbfProtocol& p) {
             p.Lists[0] = {true, 5, false, "1, 2, 3"};
         },
         "a user list varies parameter 5 of the protocol from sweep to sweep"},
        {[](AbfProtocol& p) {
             p.Lists[0] = {true, 21, false, "1, 2,"};
         },
         "the user list of the epoch's level ends before this sweep"},
        {[](AbfProtocol& p) {
             p.Lists[0] = {true, 21, false, "1, x, 3"};
         },
         "the user list of the epoch's level cannot be read"},
        {[](AbfProtocol& p) {
             p.Lists[0] = {false, 5, false, "1, 2, 3"};
         },
         ""},
        {[](AbfProtocol& p) { p.Outputs[0].Epochs[1].InitDuration = -5; }, ""}, // off: no time
    };
    for (const auto& c : cases) {
        AbfProtocol protocol = StepProtocol();
        c.Change(protocol);
        const AbfProtocolStimulus stimulus = ProtocolStimulusOf(protocol, 2, 640, 1, nullptr, "");
        EXPECT_EQ(stimulus.Why, c.Why);
        // A waveform or a reason, never both and never neither.
        EXPECT_EQ(stimulus.Amperes.empty(), !c.Why.empty()) << c.Why;
    }
}

// The stimulus beside a channel of potential, recorded in current clamp, and none beside
// another; the command channel of 2020_03_02_0000.abf confirms sweep 1 and refutes sweep 6.
TEST(AbfStimulus, IsReadBesideAChannelRecordedInCurrentClamp) {
    AbfFile file;
    std::string error;
    ASSERT_TRUE(file.Open(FixtureDir + "2020_03_02_0000.abf", error)) << error;
    EXPECT_EQ(AbfCommandChannel(file.Layout(), 0), 1u);
    const AbfProtocolStimulus first = ReadAbfStimulus(file, 0, 0, 4);
    ASSERT_EQ(first.Amperes.size(), 5000u);
    EXPECT_EQ(first.Amperes[327], 0.0); // sample 1308, before the step at 1312
    // Every fourth sample is kept, so index 328 is sample 1312, the first at the new level. One
    // sample of shift in the epochs would show in this pair of values.
    EXPECT_EQ(first.Amperes[328], -200 * 1e-12);
    EXPECT_EQ(ReadAbfStimulus(file, 5, 0, 1).Why,
              "the protocol's epoch table gives 50 pA in epoch 2 but the recorded command "
              "current I_Com is 24.7 pA");
    EXPECT_EQ(ReadAbfStimulus(file, 0, 1, 1).Why,
              "its channel I_Com is in \"pA\", not in a unit of potential, so it was not recorded "
              "in current clamp");
}

// The recorded command current, offset and a little noisy, confirms each epoch and the holding
// level after them within 5 % of the step, or of the least step for a level at holding.
TEST(AbfStimulus, IsHeldAgainstTheRecordedCommandCurrent) {
    const auto recorded = [](double third, double after) {
        std::vector<double> amperes = SweepTwo(third);
        for (std::size_t k = 0; k < amperes.size(); ++k) {
            // Adds an offset of -1 pA and a ripple of 0.3 pA that changes sign from sample to
            // sample, also among each third one. Neither may count as a difference, because the
            // levels are compared by their step from holding. `after` begins at sample 44, where
            // the epochs end.
            amperes[k] += ((k % 2 ? 0.3 : -0.3) - 1 + (k >= 44 ? after : 0)) * 1e-12;
        }
        return amperes;
    };
    const struct {
        double Third, After; // recorded levels of epoch 3 and the step after the epochs, in pA
        std::size_t Every;
        std::string Why;
    } cases[] = {
        {-30, 0, 1, ""},
        {-30, 0, 3, ""},
        {-31.5, 1.5, 1, ""},
        {-28, 0, 3,
         "the protocol's epoch table gives -35 pA in epoch 3 but the recorded command current "
         "I_Com is -33 pA"},
        {-30, 2, 1,
         "the protocol's epoch table gives 0 pA after its epochs but the recorded command "
         "current I_Com is 2 pA"},
    };
    for (const auto& c : cases) {
        // The recorded command goes in at its full 640 samples whatever Every is; only the
        // stimulus returned is thinned.
        const std::vector<double> command = recorded(c.Third, c.After);
        const AbfProtocolStimulus stimulus =
            ProtocolStimulusOf(StepProtocol(), 2, 640, c.Every, &command, "I_Com");
        EXPECT_EQ(stimulus.Why, c.Why) << c.Third << " " << c.After;
        if (c.Why.empty()) {
            EXPECT_EQ(stimulus.Amperes, c.Every == 3 ? EveryThird(SweepTwo()) : SweepTwo());
        }
    }
}

} // namespace
} // namespace korvelin
