// korvelin-make-cpt: a whole recording to files: ranges from the data, the length limit,
// --split and --every, the period and the warnings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "convert.h"
#include "files/cpt/experiment_file.h"
#include "files/nwb/nwb_reader.h" // MaxNwbSeriesSamples
#include "make_cpt_test_support.h"
#include "nwb_files.h"
#include "support/kit.h"
#include "units/readable_range.h"

namespace korvelin::makecpt {
namespace {

using testing::Decoded;
using testing::Made;
using testing::R;

// The step of the rounding follows the span of the data: 30.3 mV between -50.2 and -19.9 gives
// bounds at multiples of 10 mV, while 0.3 mV between -50.2 and -49.9 gives multiples of 0.1 mV.
// The unit is written once, after the maximum, and holds for the minimum too.
TEST(MakeCptRanges, RoundOutwardToReadableTexts) {
    const struct {
        Extended low, high;
        Quantity quantity;
        const char* min;
        const char* max;
    } cases[] = {
        {0, 2.999L, Quantity::Time, "0", "3 s"},
        {0, 1.6378L, Quantity::Time, "0", "2 s"},
        {0.5L, 9.5L, Quantity::Time, "0.5", "9.5 s"}, // "10 s" would lose a decimal
        {0, 0.0002L, Quantity::Time, "0", "200 us"},
        {0, 1e-9L, Quantity::Time, "0", "1 ns"},
        {-0.0502L, -0.0199L, Quantity::Potential, "-60", "-10 mV"},
        {-0.0502L, -0.0499L, Quantity::Potential, "-50.2", "-49.9 mV"},
        {-0.07L, -0.07L, Quantity::Potential, "-80", "-60 mV"}, // a constant: a step either side
        {-0.0001L, 0.00025L, Quantity::Potential, "-100", "300 uV"},
        {-12, 3, Quantity::Potential, "-20", "10 V"},
    };
    for (const auto& c : cases) {
        const auto texts = ReadableRange(c.low, c.high, c.quantity);
        ASSERT_TRUE(texts) << c.min << " " << c.max;
        EXPECT_EQ(texts->Min, c.min);
        EXPECT_EQ(texts->Max, c.max);
        // Every value of the data lies on the axis.
        AxisRange parsed;
        // The texts are parsed back because rounding to a readable text must not cut off data.
        ASSERT_TRUE(c.quantity == Quantity::Time ? ParseTimeRange(*texts, parsed)
                                                 : ParsePotentialRange(*texts, parsed));
        // Some data lie exactly on a bound, such as 9.5 s, and the parsed bound may differ from
        // the Extended literal by a rounding error; the slack, relative to the larger magnitude,
        // allows for that.
        const Extended slack = 1e-9L * std::max(std::fabs(c.low), std::fabs(c.high));
        EXPECT_LE(Extended(parsed.Min), c.low + slack);
        EXPECT_GE(Extended(parsed.Max), c.high - slack);
    }
    // A constant potential is widened by a step either side, but a time range of 0 to 0 gives no
    // texts, so the caller needs a range of its own.
    EXPECT_FALSE(ReadableRange(0, 0, Quantity::Time));
}

// Runs the tool's path without the command line: arguments are parsed, the input is read from a
// string, and Decoded supplies the Data that the tests look at. A refused conversion is no failure
// here, as some tests want one; they check Ok and Error themselves.
Made Make(std::vector<std::string> args, const std::string& input,
          const std::string& output = "out.cpt") {
    Made made;
    Options options;
    args.insert(args.end(), {"-o", output});
    // EXPECT and not ASSERT, since a gtest ASSERT returns without a value and so does not compile
    // in a function that returns one.
    EXPECT_TRUE(ParseArguments(args, options, made.Error)) << made.Error;
    std::istringstream in(input);
    made.Ok = Convert(options, in, made.Result, made.Error);
    return Decoded(std::move(made));
}

// `count` rows 1 ms apart from 0, in seconds and volts, ramping from -70 mV.
std::string Rows(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        // Whole numbers with an exponent keep each value an exact decimal: row 5 is "5e-3
        // -69995e-6", that is 5 ms and -69.995 mV. The potential rises by 1 uV a row, so a
        // sample's row can be told from either column.
        text += std::to_string(k) + "e-3 " + std::to_string(-70000 + k) + "e-6\n";
    }
    return text;
}

TEST(MakeCptConvert, AMillivoltCsvGetsRangesAndPeriodFromItsData) {
    const Made m = Make({}, "Time (s),Vm (mV)\n0,-50.2\n0.001,-35.5\n0.002,-20.07\n0.003,-21\n");
    ASSERT_TRUE(m.Ok) << m.Error;
    ASSERT_EQ(m.Data.size(), 1u);
    const ExperimentHeader& h = m.Data[0].Header;
    // The bounds come from the data in volts: -50.2 mV goes down to -60 and -20.07 mV up to -20.
    // The period is the whole span over the number of steps, 0.003 s / 3.
    EXPECT_EQ(h.TimeRangeText.Min, "0");
    EXPECT_EQ(h.TimeRangeText.Max, "3 ms");
    EXPECT_EQ(h.PotentialRangeText.Min, "-60");
    EXPECT_EQ(h.PotentialRangeText.Max, "-20 mV");
    EXPECT_EQ(h.SamplingPeriod, R("0.001"));
    EXPECT_EQ(h.CurrentText, "1 uA");
    EXPECT_EQ(m.Data[0].Samples[2].Potential, R("-0.02007"));
    EXPECT_TRUE(m.Result.Warnings.empty());
    EXPECT_EQ(m.Result.Files[0].Path, "out.cpt");
    EXPECT_EQ(m.Result.Files[0].Summary,
              "out.cpt: 4 samples, time 0 to 3 ms, potential -60 to -20 mV, period 0.001 s");
}

TEST(MakeCptConvert, GivenOptionsWin) {
    const Made m = Make({"--time-range", "0", "100 s", "--potential-range", "-1", "1 V", "--period",
                         "0.01", "--potential-unit", "V"},
                        "t (ms),Vm (mV)\n0,-50\n1,-51\n");
    ASSERT_TRUE(m.Ok) << m.Error;
    const ExperimentHeader& h = m.Data[0].Header;
    EXPECT_EQ(h.TimeRangeText.Max, "100 s");
    EXPECT_EQ(h.PotentialRangeText.Min, "-1");
    EXPECT_EQ(h.SamplingPeriod, R("0.01"));
    // The option outranks the "(mV)" of the title, so -51 is 51 V below zero. It lies outside the
    // given range of -1 to 1 V, and the given period of 0.01 s differs from the 1 ms between the
    // rows, yet neither is refused or warned of.
    EXPECT_EQ(m.Data[0].Samples[1].Potential, R("-51"));
    EXPECT_TRUE(m.Result.Warnings.empty()); // the unit was chosen on purpose
}

TEST(MakeCptConvert, Warnings) {
    // Two of three potentials are beyond 10 V, which is most of them. With one of three, as in the
    // second input below, nothing is said.
    Made m = Make({}, "time_s,vm\n0,-70\n1,-71\n2,-0.05\n");
    ASSERT_TRUE(m.Ok);
    ASSERT_EQ(m.Result.Warnings.size(), 1u);
    EXPECT_EQ(m.Result.Warnings[0], "most potentials exceed 10 V in magnitude, read as V; if "
                                    "they are millivolts, give --potential-unit mV");
    EXPECT_EQ(Make({}, "0 -70\n1 -0.07\n2 -0.07\n").Result.Warnings.size(), 0u); // not most
    // The limit is tested in volts, after the unit is applied: -70000 mV is -70 V. The unit
    // suggested is the next smaller one, uV here and mV where the values were read as V.
    m = Make({}, "t (s);V (mV)\n0;-70000\n1;-71000\n");
    ASSERT_EQ(m.Result.Warnings.size(), 1u);
    EXPECT_EQ(m.Result.Warnings[0], "most potentials exceed 10 V in magnitude, read as mV as the "
                                    "column title says; if they are microvolts, give "
                                    "--potential-unit uV");

    // The steps are 0.001 and 0.002 s, so the mean is 0.003 / 2 = 0.0015 s.
    m = Make({}, "0 -0.07\n0.001 -0.07\n0.003 -0.07\n");
    ASSERT_EQ(m.Result.Warnings.size(), 1u);
    EXPECT_EQ(m.Result.Warnings[0], "the times are not evenly spaced (steps from 0.001 to 0.002 "
                                    "s); the period is their mean, 0.0015 s");
    // Steps and mean are those of all five rows, not of the three that are kept: the kept times 0,
    // 0.003 and 0.005 would have steps of 0.003 and 0.002. The mean is 0.005 / 4 = 0.00125 s,
    // doubled for the header because every 2nd sample is kept.
    m = Make({"--every", "2"}, "0 -0.07\n0.001 -0.07\n0.003 -0.07\n0.004 -0.07\n0.005 -0.07\n");
    ASSERT_EQ(m.Result.Warnings.size(), 1u);
    EXPECT_EQ(m.Result.Warnings[0], "the times are not evenly spaced (steps from 0.001 to 0.002 "
                                    "s); the period is their mean, 0.00125 s, times 2 for "
                                    "--every: 0.0025 s");
    EXPECT_EQ(m.Data[0].Header.SamplingPeriod, R("0.0025"));
}

// The columns that hold neither the time nor the potential are named in a note, by their
// titles where the file has them; a table of two columns gets none.
TEST(MakeCptConvert, TheColumnsLeftUnusedAreNoted) {
    // Columns count from 1, as in the options. Of the seven unused columns in the long row five
    // are named and the other two are counted. A lone byte 0xB5 is not valid UTF-8, so the note
    // shows it escaped.
    const struct {
        std::vector<std::string> args;
        const char* input;
        std::vector<std::string> notes;
    } cases[] = {
        {{}, "t (s),Vm (mV)\n0,-50\n", {}},
        {{}, "t (s),Vm (mV),Im (pA)\n0,-50,12\n", {"column 3 \"Im (pA)\" is not used"}},
        {{"--potential-column", "4"},
         "t (s)\tIm (pA)\tI2 (pA)\tVm (mV)\tVcmd\n0\t1\t2\t-50\t-40\n",
         {"columns 2 \"Im (pA)\", 3 \"I2 (pA)\" and 5 \"Vcmd\" are not used"}},
        {{"--time-column", "3", "--potential-column", "1"},
         "-0.05 7 0\n",
         {"column 2 is not used"}},
        {{}, "0 -0.05 1 2 3 4 5 6 7\n", {"columns 3, 4, 5, 6, 7 and 2 more are not used"}},
        {{},
         "t,v,I (\xB5"
         "A)\n0,-0.05,1\n",
         {"column 3 \"I (\\xB5A)\" is not used"}},
    };
    for (const auto& c : cases) {
        const Made m = Make(c.args, c.input);
        ASSERT_TRUE(m.Ok) << m.Error;
        EXPECT_EQ(m.Result.Notes, c.notes) << c.input;
    }
}

TEST(MakeCptConvert, ALongRecordingIsRefusedWithTheWaysOut) {
    // One row over the limit is enough. The message suggests --every 2 because half of 16380 is
    // 8190, which fits; no file is prepared.
    const Made m = Make({}, Rows(MaxSamples + 1));
    EXPECT_FALSE(m.Ok);
    EXPECT_TRUE(m.Result.Files.empty());
    EXPECT_EQ(m.Error, "the recording has 16380 samples, more than the 16379 an experiment data "
                       "file holds; give --split to write out-01.cpt, out-02.cpt ... of at most "
                       "16379 samples each, or --every 2 to keep every 2nd sample at 2 times the "
                       "period");
    EXPECT_TRUE(Make({}, Rows(MaxSamples)).Ok);
}

TEST(MakeCptConvert, SplitKeepsTheTimes) {
    // 32763 rows fill two parts and leave 5 for the third.
    const Made m = Make({"--split"}, Rows(2 * MaxSamples + 5));
    ASSERT_TRUE(m.Ok) << m.Error;
    ASSERT_EQ(m.Data.size(), 3u);
    const std::size_t sizes[] = {16379, 16379, 5};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(m.Data[k].Samples.size(), sizes[k]);
        EXPECT_EQ(m.Data[k].Header.SamplingPeriod, R("0.001"));
        // The parts share one potential axis, so they can be compared side by side, while each has
        // a time axis of its own.
        EXPECT_EQ(m.Data[k].Header.PotentialRangeText, m.Data[0].Header.PotentialRangeText);
    }
    EXPECT_EQ(m.Result.Files[1].Path, "out-02.cpt");
    // Times run on from part to part: the second begins with row 16379 at 16.379 s, and the last
    // sample is row 32762.
    EXPECT_EQ(m.Data[1].Samples[0].Time, R("16379e-3"));
    EXPECT_EQ(m.Data[2].Samples[4].Time, R("32762e-3"));
    EXPECT_EQ(m.Data[2].Header.TimeRangeText.Min, "32.7");
    EXPECT_EQ(m.Data[2].Header.TimeRangeText.Max, "32.8 s");
    // The first part alone ends at -53.622 mV. A maximum of -30 mV can only come from the whole
    // recording, whose last row is at -37.238 mV.
    EXPECT_EQ(m.Data[0].Header.PotentialRangeText.Max, "-30 mV");
    // The summaries give the times of the samples, which do not overlap as the axes do.
    EXPECT_EQ(m.Result.Files[1].Summary.substr(0, 46),
              "out-02.cpt: 16379 samples, times 16.379 to 32.")
        << m.Result.Files[1].Summary;

    // The number goes before the extension of the file name, and the dot in the directory "b.c" is
    // not taken for one. The number has at least two digits.
    EXPECT_EQ(PartPath("a/b.c/rec.cpt", 7, 12), "a/b.c/rec-07.cpt");
    EXPECT_EQ(PartPath("rec", 7, 120), "rec-007");
    // As wide as the last part's number, so that the names sort in order.
    const struct {
        std::size_t Index, Count;
        const char* Path;
    } parts[] = {{1, 99, "rec-01"},     {99, 99, "rec-99"},    {1, 100, "rec-001"},
                 {100, 100, "rec-100"}, {1, 1000, "rec-0001"}, {1000, 1000, "rec-1000"}};
    for (const auto& p : parts) {
        EXPECT_EQ(PartPath("rec", p.Index, p.Count), p.Path) << p.Count;
    }
}

TEST(MakeCptConvert, SplitPartsAreWrittenAllOrNone) {
    Made m = Make({"--split"}, Rows(MaxSamples + 1));
    ASSERT_TRUE(m.Ok) << m.Error;
    ASSERT_EQ(m.Result.Files.size(), 2u);
    korvelin::testing::TempDir dir;
    const auto part = [&](int k) { return dir / ("rec-0" + std::to_string(k) + ".cpt"); };
    for (int k = 0; k < 2; ++k) {
        // Convert has only prepared the bytes; nothing is on disk until WriteConversion, so the
        // paths can still be pointed at the temporary directory.
        m.Result.Files[static_cast<std::size_t>(k)].Path = part(k + 1).string();
    }
    std::ofstream(part(1)) << "an older part";
    std::filesystem::create_directory(part(2)); // the second part cannot be written
    std::string error;
    EXPECT_FALSE(WriteConversion(m.Result, error));
    EXPECT_NE(error.find("Cannot write " + part(2).string()), std::string::npos) << error;
    // The first part could have been written, yet its older content must survive the failure of
    // the second.
    EXPECT_EQ(korvelin::testing::ReadAll(part(1)), "an older part");
    // The older part and the directory are the two entries; a third would be a temporary file left
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);

    std::filesystem::remove(part(2));
    // The failed attempt leaves the result usable, so the same one is written again once the
    // obstacle is gone.
    ASSERT_TRUE(WriteConversion(m.Result, error)) << error;
    EXPECT_EQ(std::filesystem::file_size(part(1)), ExperimentFileSize(MaxSamples));
    EXPECT_EQ(std::filesystem::file_size(part(2)), ExperimentFileSize(1));
}

// The parts' names are made by the program: a link planted under one, to a file or to
// nothing, is replaced itself, and what it names stays as it was.
TEST(MakeCptConvert, APlantedLinkAtAPartIsReplacedNotItsTarget) {
    Made m = Make({"--split"}, Rows(MaxSamples + 1));
    ASSERT_TRUE(m.Ok) << m.Error;
    ASSERT_EQ(m.Result.Files.size(), 2u);
    korvelin::testing::TempDir outside;
    korvelin::testing::TempDir dir;
    for (std::size_t k = 0; k < 2; ++k) {
        m.Result.Files[k].Path = (dir / ("rec-0" + std::to_string(k + 1) + ".cpt")).string();
    }
    std::ofstream(outside / "victim") << "precious";
    // The first link names an existing file, the second a file that does not exist. Writing
    // through them would overwrite "victim" and create "made".
    std::filesystem::create_symlink(outside / "victim", m.Result.Files[0].Path);
    std::filesystem::create_symlink(outside / "made", m.Result.Files[1].Path);
    std::string error;
    ASSERT_TRUE(WriteConversion(m.Result, error)) << error;
    EXPECT_EQ(korvelin::testing::ReadAll(outside / "victim"), "precious");
    EXPECT_FALSE(std::filesystem::exists(outside / "made"));
    for (const OutputFile& file : m.Result.Files) {
        // is_symlink looks at the path itself without following it, so this shows that a regular
        // file has taken the link's place.
        EXPECT_FALSE(std::filesystem::is_symlink(file.Path)) << file.Path;
        EXPECT_EQ(std::filesystem::file_size(file.Path), file.Bytes.size()) << file.Path;
    }
}

TEST(MakeCptConvert, EveryKeepsEveryKthSample) {
    // Rows 0, 3, 6 and so on are kept, exactly 16379 of 49137, so the limit applies to what is
    // kept and not to what is read. Sample 1 is row 3, at 0.003 s.
    Made m = Make({"--every", "3"}, Rows(3 * MaxSamples));
    ASSERT_TRUE(m.Ok) << m.Error;
    ASSERT_EQ(m.Data[0].Samples.size(), static_cast<std::size_t>(MaxSamples));
    EXPECT_EQ(m.Data[0].Samples[1].Time, R("0.003"));
    EXPECT_EQ(m.Data[0].Header.SamplingPeriod, R("0.003"));

    m = Make({"--every", "2", "--period", "0.5"}, Rows(5));
    ASSERT_EQ(m.Data[0].Samples.size(), 3u);
    // A given --period is that of the input rows and is multiplied as well: 0.5 s times 2 is 1 s.
    EXPECT_EQ(m.Data[0].Header.SamplingPeriod, R("1"));

    // One kept sample over the limit is refused, also when the last row is one of them.
    for (const int rows : {2 * MaxSamples + 1, 2 * MaxSamples + 2}) {
        // Counting from 0, the even rows are kept. 32759 rows end with row 32758, which is kept;
        // 32760 rows end with one that is not. Both keep 16380.
        m = Make({"--every", "2"}, Rows(rows));
        EXPECT_FALSE(m.Ok) << rows;
        EXPECT_NE(m.Error.find("of which --every 2 keeps 16380, more than the 16379"),
                  std::string::npos)
            << m.Error;
    }
}

// An NWB series holds a table of any length whole, with the period and ranges of all its
// samples, and --every still thins it. Only more samples than are read back of one series are
// refused, naming the --every that fits.
TEST(MakeCptConvert, AnNwbOutputHoldsALongTableWhole) {
    Made m = Make({}, Rows(20000), "out.nwb");
    ASSERT_TRUE(m.Ok) << m.Error;
    ASSERT_EQ(m.Data.size(), 1u);
    // For NWB the conversion hands over samples in place of finished bytes, unlike the .cpt parts
    // above.
    EXPECT_TRUE(m.Result.Files[0].Bytes.empty());
    const ExperimentData& data = m.Data[0];
    ASSERT_EQ(data.Samples.size(), 20000u);
    EXPECT_EQ(data.Samples[16379].Time, R("16379e-3"));
    EXPECT_EQ(data.Samples[19999].Time, R("19999e-3"));
    EXPECT_EQ(data.Samples[19999].Potential, R("-50001e-6"));
    EXPECT_EQ(data.Header.SamplingPeriod, R("0.001"));
    // The last row, 19.999 s and -50.001 mV, gives the rounded bounds 20 s and -50 mV.
    EXPECT_EQ(m.Result.Files[0].Summary,
              "out.nwb: 20000 samples, time 0 to 20 s, potential -70 to -50 mV, period 0.001 s");

    m = Make({"--every", "2"}, Rows(40000), "out.nwb");
    ASSERT_TRUE(m.Ok) << m.Error;
    ASSERT_EQ(m.Data[0].Samples.size(), 20000u);
    EXPECT_EQ(m.Data[0].Samples[19999].Time, R("39998e-3"));
    EXPECT_EQ(m.Data[0].Header.SamplingPeriod, R("0.002"));

    Options options;
    std::string error;
    ASSERT_TRUE(ParseArguments({"-o", "out.nwb"}, options, error)) << error;
    RecordingOutput output;
    output.Output = options.Output;
    // TooLong works on counts, so the limit of 33554432 can be tested without building a table of
    // that size. An empty text means that the samples fit; the limit itself still does.
    EXPECT_EQ(TooLong(options, output, MaxNwbSeriesSamples, MaxNwbSeriesSamples), "");
    EXPECT_EQ(TooLong(options, output, MaxNwbSeriesSamples + 1, MaxNwbSeriesSamples + 1),
              "the recording has 33554433 samples, more than the 33554432 that korvelin reads "
              "of one NWB series; give --every 2 to keep every 2nd sample at 2 times the period");
    EXPECT_EQ(KeptSamples(options), MaxNwbSeriesSamples);
    // Nor is a file larger than is read of one.
    EXPECT_EQ(NwbTooLarge(options, MaxNwbFileSize), "");
    // The limit is 2 GiB, 2147483648 bytes, and is itself allowed; one byte more is refused.
    EXPECT_EQ(NwbTooLarge(options, MaxNwbFileSize + 1),
              "out.nwb: the NWB file would be at least 2147483649 bytes, larger than the 2 GiB "
              "that are read of an NWB file; choose fewer sweeps with --sweep or keep fewer "
              "samples with --every");
}

TEST(MakeCptConvert, EmptyAndSingleSampleInputs) {
    // No recording of 0 samples is written: an empty input and a title row alone are refused.
    for (const auto& [input, error] : std::vector<std::pair<std::string, std::string>>{
             {"", "no samples: the input holds no row of data"},
             {"# only a comment\n\n", "no samples: the input holds no row of data"},
             {"t (s),V (mV)\n", "no samples: the input holds a row of column titles alone"}}) {
        const Made refused = Make({}, input);
        EXPECT_FALSE(refused.Ok);
        EXPECT_EQ(refused.Error, error);
        EXPECT_TRUE(refused.Result.Files.empty());
    }

    // A single sample at 0 s gives no time range, as ReadableRange shows above, so the axis ends
    // at 100 s. The one potential is treated as a constant and gets a step of 10 mV either side.
    Made m = Make({}, "0 -0.07\n");
    ASSERT_TRUE(m.Ok);
    EXPECT_EQ(m.Data[0].Header.TimeRangeText.Max, "100 s");
    EXPECT_EQ(m.Data[0].Header.PotentialRangeText.Max, "-60 mV");
}

// Times that give no period are said, and a period of 0 or less is refused.
TEST(MakeCptConvert, TimesThatGiveNoPeriodAreSaid) {
    // The span is 0, so no step can be worked out and a period of 0.01 s stands in.
    Made m = Make({}, "5 -0.07\n5 -0.06\n5 -0.05\n");
    ASSERT_TRUE(m.Ok) << m.Error;
    ASSERT_EQ(m.Result.Warnings.size(), 1u);
    EXPECT_EQ(m.Result.Warnings[0],
              "all times are equal (5 s); the period is 0.01 s; give --period");
    std::string tiny;
    for (int k = 0; k < 999; ++k) {
        tiny += "0 -0.07\n";
    }
    // 1000 rows make 999 steps, and 3e-39 / 999 is 3.003e-42 s. The last time is itself accepted;
    // it is the mean step that is too small.
    m = Make({}, tiny + "3e-39 -0.07\n");
    ASSERT_TRUE(m.Ok) << m.Error;
    ASSERT_FALSE(m.Result.Warnings.empty());
    EXPECT_EQ(m.Result.Warnings[0], "the step of the times, 3.003e-42 s, is below the smallest "
                                    "period the file holds: the period is 0; give --period");
    // 1e-300 is more than 0 as written, but far below the 3.003e-42 s that already became 0 above,
    // so it is refused in the same words.
    for (const char* period : {"0", "-1", "-10 ms", "1e-300"}) {
        Options options;
        std::string error;
        EXPECT_FALSE(ParseArguments({"-o", "x.cpt", "--period", period}, options, error));
        EXPECT_EQ(error, "--period: \"" + std::string(period) + "\" is not more than 0");
    }
}

} // namespace
} // namespace korvelin::makecpt
