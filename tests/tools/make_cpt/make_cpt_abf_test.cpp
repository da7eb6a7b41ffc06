// korvelin-make-cpt on inputs with sweeps: ABF recordings (their channels, sweeps and header
// lines, and the refusals) and ATF files with a column per trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "convert.h"
#include "files/abf/abf_file.h"
#include "files/cpt/experiment_file.h"
#include "make_cpt_test_support.h"
#include "support/kit.h"
#include "sweep_inputs.h"

namespace korvelin::makecpt {
namespace {

using testing::Decoded;
using testing::Made;

// Runs the converter in process on recorded ABF fixtures and on ATF text held in memory, and
// checks what it makes or why it refuses. Both input helpers parse a real argument list, convert,
// and pass the outcome through Decoded, so a test sees the output files in Result and their
// decoded contents in Data under the same index. Tests of a success assert Ok before they index
// either; tests of a refusal look at Error instead. The expected texts and numbers belong to the
// particular fixtures, so exchanging a fixture means working them out again.
const std::string FixtureDir = std::string(KORVELIN_FIXTURES) + "/abf/";

// The output and input are appended after the test's own arguments, so a case lists only the
// options it is about. A parse error fails the test here without stopping it, and the options are
// returned as far as they were filled.
Options Parsed(std::vector<std::string> args, const std::string& input,
               const std::string& output = "out.cpt") {
    Options options;
    std::string error;
    args.insert(args.end(), {"-o", output, input});
    EXPECT_TRUE(ParseArguments(args, options, error)) << error;
    return options;
}

// The current these recordings were measured with, which their files do not hold.
const std::vector<std::string> Current = {"--current", "-50 pA"};

// The measuring current is added only when the case has no --current of its own, because parsing
// refuses an ABF input without one. A case that passes "2 nA" therefore keeps it. A refused
// conversion is not a failure here: it comes back as Ok false with its Error, for the test to
// judge.
Made FromAbf(const std::string& fixture, std::vector<std::string> args,
             const std::string& output = "out.cpt") {
    if (std::find(args.begin(), args.end(), "--current") == args.end()) {
        args.insert(args.end(), Current.begin(), Current.end());
    }
    Made made;
    made.Ok =
        ConvertAbf(Parsed(std::move(args), FixtureDir + fixture, output), made.Result, made.Error);
    return Decoded(std::move(made));
}

// The text reaches the converter through the stream, with "-" as the input's name, so no file is
// needed. No current is added, since a table input has a default.
Made FromAtf(const std::string& text, std::vector<std::string> args) {
    Made made;
    std::istringstream in(text);
    made.Ok = ConvertAtfSweeps(Parsed(std::move(args), "-"), in, made.Result, made.Error);
    return Decoded(std::move(made));
}

std::string Line(const ExperimentData& data, int line) {
    return data.Header.HeaderLines[static_cast<std::size_t>(line)].Str();
}

TEST(MakeCptAbf, ASweepOfAPotentialChannelBecomesARecording) {
    // The sweep has 20000 samples, more than the 16379 an experiment data file holds. Keeping
    // every 2nd leaves 10000, which fit, and doubles the period from 0.00005 to 0.0001 s.
    const Made m = FromAbf("17o05027_ic_ramp.abf", {"--every", "2"});
    ASSERT_TRUE(m.Ok) << m.Error;
    ASSERT_EQ(m.Data.size(), 1u);
    EXPECT_EQ(m.Result.Files[0].Summary, "out.cpt: 10000 samples, time 0 to 1000 ms, potential "
                                         "-50 to 40 mV, period 0.0001 s");
    const ExperimentData& data = m.Data[0];
    EXPECT_EQ(Extended(data.Header.SamplingPeriod), Extended(testing::R("0.0001")));

    AbfFile file;
    std::vector<double> millivolts;
    std::string error;
    // The same sweep is read straight from the ABF file with the same step of 2, so the expected
    // potentials do not come from the conversion under test. ReadSweep runs only if Open
    // succeeded.
    ASSERT_TRUE(file.Open(FixtureDir + "17o05027_ic_ramp.abf", error) &&
                file.ReadSweep(0, 0, 2, 20000, millivolts, error))
        << error;
    ASSERT_EQ(data.Samples.size(), millivolts.size());
    for (std::size_t k :
         {std::size_t{0}, std::size_t{1}, std::size_t{4321}, millivolts.size() - 1}) {
        EXPECT_NEAR(double(Extended(data.Samples[k].Time)), k * 1e-4, 1e-12) << k;
        // The ABF file gives millivolts and a recording holds volts, hence the division by 1000.
        // The tolerance allows for rounding in the stored number format.
        EXPECT_NEAR(double(Extended(data.Samples[k].Potential)), millivolts[k] / 1000, 1e-12) << k;
    }
    EXPECT_EQ(Line(data, 0), "2017-10-05");
    EXPECT_EQ(Line(data, 1), "14:42:42");
    EXPECT_EQ(Line(data, 4), "From 17o05027_ic_ramp.abf (ABF 2.6)");
    EXPECT_EQ(Line(data, 5), "Sweep 1 of 2, channel IN 0 (mV)");
    EXPECT_EQ(Line(data, 6), "Protocol 0111 continuous ramp");
    EXPECT_EQ(data.Header.CurrentText.Str(), "-50 pA");
}

// The file's command waveform is not the measuring current, and a default would stand for
// one nobody measured: an ABF input needs --current, where a table keeps its default.
TEST(MakeCptAbf, AnAbfInputNeedsTheCurrent) {
    Options options;
    std::string error;
    // The refusal comes from parsing alone, before any conversion, and the upper-case extension
    // shows that an ABF input is recognised whatever the case of its name.
    EXPECT_FALSE(ParseArguments({"-o", "out.cpt", FixtureDir + "File_axon_3.ABF"}, options, error));
    EXPECT_EQ(error, AbfCurrentMissing);
    ASSERT_TRUE(ParseArguments({"-o", "out.cpt", "cell.csv"}, options, error)) << error;
    EXPECT_EQ(options.Header.CurrentText.Str(), "1 uA");
}

TEST(MakeCptAbf, ChannelAndSweepAreChosen) {
    // A channel can be named or numbered: VmRK and 2 pick the same one. Names match without regard
    // to case (_ipatch finds _Ipatch) or spaces (IN0 finds IN 0). Sweeps count from 1, so 9 is the
    // last of 9.
    const struct {
        const char* Fixture;
        std::vector<std::string> Args;
        const char* SweepLine;
    } cases[] = {
        {"File_axon_3.abf", {"--every", "2"}, "Sweep 1 of 5, channel stim (V)"},
        {"File_axon_3.abf",
         {"--every", "2", "--channel", "VmRK"},
         "Sweep 1 of 5, channel VmRK (mV)"},
        {"File_axon_3.abf", {"--every", "2", "--channel", "2"}, "Sweep 1 of 5, channel VmRK (mV)"},
        {"File_axon_5.abf",
         {"--every", "2", "--channel", "_ipatch", "--sweep", "9"},
         "Sweep 9 of 9, channel _Ipatch (mV)"},
        {"171116sh_0016.abf",
         {"--every", "2", "--channel", "IN0", "--sweep", "11"},
         "Sweep 11 of 11, channel IN 0 (mV)"},
        {"2020_03_02_0000.abf",
         {"--every", "2", "--sweep", "16"},
         "Sweep 16 of 16, channel Potential (mV)"},
    };
    for (const auto& c : cases) {
        const Made m = FromAbf(c.Fixture, c.Args);
        ASSERT_TRUE(m.Ok) << c.Fixture << ": " << m.Error;
        ASSERT_EQ(m.Data.size(), 1u);
        EXPECT_EQ(Line(m.Data[0], 5), c.SweepLine);
    }
    const Made volts = FromAbf("File_axon_3.abf", {"--every", "2"});
    const Made millivolts = FromAbf("File_axon_3.abf", {"--every", "2", "--channel", "VmRK"});
    // The summary's ranges are rounded outwards and are not the last sample's values: 10322
    // samples at 0.0001 s end at 1.0321 s, yet the time is given as 0 to 2 s. The unit follows the
    // chosen channel, V here and mV for VmRK.
    EXPECT_EQ(volts.Result.Files[0].Summary,
              "out.cpt: 10322 samples, time 0 to 2 s, potential -1 to 5 V, period 0.0001 s");
    EXPECT_EQ(millivolts.Result.Files[0].Summary,
              "out.cpt: 10322 samples, time 0 to 2 s, potential -90 to 30 mV, period 0.0001 s");
}

TEST(MakeCptAbf, AllSweepsAndSplitNameEachFile) {
    const Made all = FromAbf("File_axon_5.abf", {"--every", "2", "--sweep", "all"});
    ASSERT_TRUE(all.Ok) << all.Error;
    ASSERT_EQ(all.Result.Files.size(), 9u);
    // The sweep number is padded to two digits even for nine sweeps.
    EXPECT_EQ(all.Result.Files[0].Path, "out-s01.cpt");
    EXPECT_EQ(all.Result.Files[8].Path, "out-s09.cpt");
    EXPECT_EQ(Line(all.Data[8], 5), "Sweep 9 of 9, channel _Ipatch (mV)");

    // Without --every each sweep of 20000 samples needs two files. The sweep number comes first in
    // the name and the part number second, and all parts of one sweep precede the next sweep.
    const Made split = FromAbf("17o05027_ic_ramp.abf", {"--split", "--sweep", "all"});
    ASSERT_TRUE(split.Ok) << split.Error;
    std::vector<std::string> paths;
    for (const OutputFile& file : split.Result.Files) {
        paths.push_back(file.Path);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"out-s01-01.cpt", "out-s01-02.cpt", "out-s02-01.cpt",
                                               "out-s02-02.cpt"}));
    // Data[1] is the second part of sweep 1 and holds what the full first part left over: 20000 -
    // 16379 = 3621 samples.
    EXPECT_EQ(split.Data[1].Samples.size(), 20000u - MaxSamples);
    // The second part goes on in the sweep's own time instead of starting again at 0: its first
    // sample lies at 16379 x 0.00005 = 0.81895 s. The product is rounded through Real as a stored
    // time is, so that exact equality can hold.
    EXPECT_EQ(Extended(split.Data[1].Samples[0].Time),
              Extended(Real::Make(MaxSamples * Extended(5e-5))));
}

// For an NWB output each sweep brings the command current its protocol gives, and one note
// says why the others have none; an experiment data file gets neither.
TEST(MakeCptAbf, AnNwbOutputGetsTheStimulusWhereTheProtocolGivesIt) {
    const std::vector<std::string> all = {"--every", "2", "--sweep", "all"};
    const std::string none = "no stimulus series, as the protocol does not state the command "
                             "current: ";
    // Given has one entry per output file, so its length is also the expected number of files.
    // When only some sweeps lack a stimulus, the one note counts them and explains the first:
    // sweeps 6 to 14 and 16 make 10 of 16, and sweep 6 is named. When all of them lack it, the
    // note has the shorter form that starts with the text in none.
    const struct {
        std::string Fixture;
        std::vector<std::string> Args;
        std::string Output;
        std::vector<bool> Given; // per sweep made
        std::vector<std::string> Notes;
    } cases[] = {
        {"File_axon_5.abf", all, "out.nwb", std::vector<bool>(9, true), {}},
        {"File_axon_5.abf", all, "out.cpt", std::vector<bool>(9, false), {}},
        {"2020_03_02_0000.abf",
         all,
         "out.nwb",
         {true, true, true, true, true, false, false, false, false, false, false, false, false,
          false, true, false},
         {"no stimulus series for 10 of the 16 sweeps, as the protocol does not state their "
          "command current; for sweep 6: the protocol's epoch table gives 50 pA in epoch 2 but "
          "the recorded command current I_Com is 24.7 pA"}},
        {"2020_03_02_0000.abf",
         {"--every", "2", "--sweep", "7"},
         "out.nwb",
         {false},
         {none + "the protocol's epoch table gives 100 pA in epoch 2 but the recorded command "
                 "current I_Com is 50 pA"}},
        {"171116sh_0016.abf",
         all,
         "out.nwb",
         std::vector<bool>(11, false),
         {none + "its output channel 0 keeps the last epoch's level between sweeps, not the "
                 "holding level"}},
    };
    for (const auto& c : cases) {
        const Made made = FromAbf(c.Fixture, c.Args, c.Output);
        ASSERT_TRUE(made.Ok) << made.Error;
        ASSERT_EQ(made.Result.Files.size(), c.Given.size()) << c.Fixture;
        for (std::size_t k = 0; k < c.Given.size(); ++k) {
            const auto& stimulus = made.Result.Files[k].Stimulus;
            EXPECT_EQ(stimulus.has_value(), c.Given[k]) << c.Fixture << " sweep " << k + 1;
            if (stimulus) {
                // The stimulus is thinned together with the samples, so its length is that of the
                // kept samples and not of the recorded sweep.
                EXPECT_EQ(stimulus->Amperes.size(), made.Data[k].Samples.size());
            }
        }
        EXPECT_EQ(made.Result.Notes, c.Notes) << c.Fixture;
    }
    // Sweep 1 of File_axon_5.abf steps to -100 pA at sample 4312, kept as sample 2156.
    const Made steps = FromAbf("File_axon_5.abf", all, "out.nwb");
    const NwbStimulus& first = *steps.Result.Files[0].Stimulus;
    // With every 2nd sample kept, recorded sample 4312 becomes 4312 / 2 = 2156, so 2155 is the
    // last one before the step. The step covers kept samples 2156 to 7155, which is 5000 of them.
    // The level is written as a product because the comparison is exact and a literal -1e-10 might
    // round differently.
    EXPECT_EQ(first.Amperes[2155], 0.0);
    EXPECT_EQ(first.Amperes[2156], -100 * 1e-12);
    EXPECT_EQ(first.Amperes[7155], -100 * 1e-12);
    EXPECT_EQ(first.Amperes[7156], 0.0);
    EXPECT_EQ(first.Description, "the epoch table of the protocol step cclamp");
}

// An NWB file holds each sweep whole, however much longer than an experiment data file: its
// samples and header are those korvelin reads of the sweep itself, its stimulus as long.
TEST(MakeCptAbf, AnNwbOutputHoldsALongSweepWhole) {
    const std::string fixture = "2020_03_02_0000.abf";
    // No --every or --split is given: the same sweeps are refused for an experiment data file, as
    // RefusalsNameWhatIsMissing checks, but go whole into an NWB file.
    const Made m = FromAbf(fixture, {"--sweep", "all"}, "out.nwb");
    ASSERT_TRUE(m.Ok) << m.Error;
    ASSERT_EQ(m.Data.size(), 16u);
    for (const std::size_t sweep : {0u, 15u}) {
        ExperimentData read;
        std::string channel, error;
        // The reader counts sweeps from 0, unlike --sweep, so 15 here is the sweep whose header
        // line says 16 of 16. The last number, 1, keeps every sample.
        ASSERT_TRUE(
            ReadAbfExperimentData(FixtureDir + fixture, {"", sweep, 1}, read, channel, error))
            << error;
        // The recording does not hold the measuring current, so it is set by hand to the one
        // FromAbf adds; otherwise the headers compared below would differ.
        read.Header.CurrentText.Set("-50 pA");
        const ExperimentData& made = m.Data[sweep];
        ASSERT_EQ(made.Samples.size(), 20000u);
        ASSERT_EQ(read.Samples.size(), 20000u);
        for (std::size_t k = 0; k < made.Samples.size(); ++k) {
            ASSERT_EQ(made.Samples[k].Time, read.Samples[k].Time) << k;
            ASSERT_EQ(made.Samples[k].Potential, read.Samples[k].Potential) << k;
        }
        // Both headers are encoded without samples, which compares all that is stored of them in
        // one step.
        EXPECT_EQ(EncodeExperimentFile({}, made.Header), EncodeExperimentFile({}, read.Header))
            << "sweep " << sweep + 1;
    }
    EXPECT_EQ(Line(m.Data[15], 5), "Sweep 16 of 16, channel Potential (mV)");
    ASSERT_TRUE(m.Result.Files[0].Stimulus);
    EXPECT_EQ(m.Result.Files[0].Stimulus->Amperes.size(), 20000u);
}

TEST(MakeCptAbf, CommandLineTextsWinOverTheFiles) {
    const Made m = FromAbf("File_axon_3.abf", {"--every", "2", "--date", "11.6.2005", "--line", "5",
                                               "cell 4", "--current", "2 nA"});
    ASSERT_TRUE(m.Ok) << m.Error;
    EXPECT_EQ(Line(m.Data[0], 0), "11.6.2005");
    EXPECT_EQ(Line(m.Data[0], 1), "14:15:28");
    EXPECT_EQ(Line(m.Data[0], 5), "cell 4");
    EXPECT_EQ(Line(m.Data[0], 6), "Protocol Cc_stim ONL");
    EXPECT_EQ(m.Data[0].Header.CurrentText.Str(), "2 nA");
}

TEST(MakeCptAbf, RefusalsNameWhatIsMissing) {
    // Each message is a part to be found in the error, not the whole of it, so some cases give
    // only the words that matter. The bytes C2 B5 are the micro sign in UTF-8.
    const struct {
        const char* Fixture;
        std::vector<std::string> Args;
        const char* Message;
    } cases[] = {
        {"18807005.abf",
         {},
         "18807005.abf has no channel in a unit of potential (V, mV, \xC2\xB5V); "
         "its channels are IN 0 (pA)"},
        {"2018_12_09_pCLAMP11_0001.abf", {}, "its channels are IN 0 (A)"},
        {"invalidDate-abf1.abf",
         {"--channel", "1"},
         "--channel: channel 1 of invalidDate-abf1.abf "
         "is in pA"},
        {"2020_03_02_0000.abf",
         {"--channel", "I_Com"},
         "I_Com of 2020_03_02_0000.abf is in pA, "
         "not in a unit of potential"},
        {"2020_03_02_0000.abf",
         {"--channel", "Vm"},
         "has no channel \"Vm\" for --channel; its "
         "channels are Potential (mV), I_Com (pA)"},
        {"17o05027_ic_ramp.abf",
         {},
         "17o05027_ic_ramp.abf: sweep 1 has 20000 samples, more than "
         "the 16379 an experiment data file holds; give --split"},
        {"File_axon_3.abf",
         {"--sweep", "all", "--every", "2", "--channel", "9"},
         "no channel \"9\""},
        {"File_axon_3.abf",
         {"--sweep", "6", "--every", "2"},
         "File_axon_3.abf has 5 sweeps, so "
         "there is no sweep 6 for --sweep"},
        {"File_axon_3.abf", {"--potential-unit", "mV"}, "gives its own units"},
    };
    for (const auto& c : cases) {
        const Made m = FromAbf(c.Fixture, c.Args);
        EXPECT_FALSE(m.Ok) << c.Fixture;
        EXPECT_NE(m.Error.find(c.Message), std::string::npos) << m.Error;
        // A refusal leaves no files in the result, even when several sweeps were asked for.
        EXPECT_TRUE(m.Result.Files.empty());
    }
    // The advice depends on the sweep's length: keeping every 2nd of 20000 samples leaves 10000,
    // which fit under 16379.
    const Made tooLong = FromAbf("2020_03_02_0000.abf", {"--sweep", "all"});
    EXPECT_NE(tooLong.Error.find("or --every 2 to keep every 2nd sample"), std::string::npos)
        << tooLong.Error;

    korvelin::testing::TempDir dir;
    std::filesystem::copy_file(FixtureDir + "File_axon_3.abf", dir / "cut.abf");
    // The copy is cut, never the shared fixture. Its first 10000 bytes still tell where the
    // samples should end, which lets the error state both lengths.
    std::filesystem::resize_file(dir / "cut.abf", 10000);
    Made cut;
    // ConvertAbf is called directly because FromAbf would put the fixture folder before the path,
    // so the current has to be passed here. The error names the file without its folder.
    cut.Ok = ConvertAbf(Parsed(Current, (dir / "cut.abf").string()), cut.Result, cut.Error);
    EXPECT_FALSE(cut.Ok);
    EXPECT_EQ(cut.Error, "Cannot read cut.abf as an ABF recording: the file ends before its "
                         "samples do (it is 10000 bytes long; its samples would end at byte "
                         "421072): it is truncated.");
}

// Every potential is different, so a wrong column or row shows at once: -52 occurs only in trace 2
// at 0.002 s. The second line states one header line and four columns and must change with them.
const std::string TracesAtf =
    "ATF\t1.0\n"
    "1\t4\n"
    "\"AcquisitionMode=Episodic Stimulation\"\n"
    "\"Time (s)\"\t\"Trace #1 (mV)\"\t\"Trace #2 (mV)\"\t\"Trace #3 (mV)\"\n"
    "0\t-60\t-50\t-40\n"
    "0.001\t-61\t-51\t-41\n"
    "0.002\t-62\t-52\t-42\n";

TEST(MakeCptAtf, SweepChoosesATraceColumn) {
    // One chosen sweep keeps the plain output name; only "all" adds a sweep number to it. The
    // value -52 mV is stored as -0.052 V.
    const Made second = FromAtf(TracesAtf, {"--sweep", "2"});
    ASSERT_TRUE(second.Ok) << second.Error;
    ASSERT_EQ(second.Data.size(), 1u);
    EXPECT_EQ(second.Result.Files[0].Path, "out.cpt");
    EXPECT_EQ(Extended(second.Data[0].Samples[2].Potential), Extended(testing::R("-0.052")));

    const Made all = FromAtf(TracesAtf, {"--sweep", "all"});
    ASSERT_TRUE(all.Ok) << all.Error;
    EXPECT_TRUE(all.Result.Notes.empty()); // every column is the time or a trace
    std::string withCurrent = TracesAtf;
    // 13 is the length of "Trace #3 (mV)", so the whole title is replaced. The note then counts
    // columns from 1 with the time included, which makes this one column 4.
    withCurrent.replace(withCurrent.find("Trace #3 (mV)"), 13, "Im (pA)");
    const Made current = FromAtf(withCurrent, {"--sweep", "1"});
    ASSERT_TRUE(current.Ok) << current.Error;
    EXPECT_EQ(current.Result.Notes, std::vector<std::string>{"column 4 \"Im (pA)\" is not used"});
    ASSERT_EQ(all.Data.size(), 3u);
    EXPECT_EQ(all.Result.Files[2].Path, "out-s03.cpt");
    EXPECT_EQ(Extended(all.Data[2].Samples[0].Potential), Extended(testing::R("-0.04")));

    EXPECT_EQ(FromAtf(TracesAtf, {"--sweep", "4"}).Error,
              "--sweep: the input has no column \"Trace #4\"");
    // Traces are found by their titles, not by position: a lone Vm column is not taken as sweep 1,
    // and the error names the titles it looked for.
    EXPECT_NE(FromAtf("Time (s),Vm (mV)\n0,-50\n", {"--sweep", "1"})
                  .Error.find("no columns \"Trace #1\", \"Trace #2\""),
              std::string::npos);
}

} // namespace
} // namespace korvelin::makecpt
