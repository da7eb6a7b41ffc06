// korvelin-make-cpt: its command line, its columns and the header texts in Windows ANSI.
#include "make_cpt.h"

#include <gtest/gtest.h>

#include <sstream>

#include "document/document.h"

namespace korvelin::makecpt {
namespace {

// Tests the two parsing steps of the tool: ParseArguments turns a list of argument strings into
// Options with a filled Header, and ReadColumns turns lines of text into samples. Both return
// false and set an error text when they refuse their input. The tests also hold both to leaving
// the caller's result as it was after a refusal, so a caller can keep using what it had.
TEST(MakeCpt, OptionsFillTheHeader) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseArguments({"--time-range", "0", "30 s", "--potential-range", "-80", "0 mV",
                                "--current", "2 nA", "--period", "10 ms", "--name", "Oocyte 12",
                                "--line", "4", "Ringer, 20 °C, 5 €", "-o", "out.cpt", "in.txt"},
                               o, error))
        << error;
    EXPECT_EQ(o.Output, "out.cpt");
    EXPECT_EQ(o.Input, "in.txt");
    EXPECT_EQ(o.Header.TimeRangeText.Max, "30 s");
    EXPECT_EQ(o.Header.PotentialRangeText.Min, "-80");
    EXPECT_EQ(o.Header.CurrentText, "2 nA");
    EXPECT_NEAR(double(o.Header.SamplingPeriod), 0.01, 1e-12);
    EXPECT_EQ(o.Header.HeaderLines[2], "Oocyte 12");
    // The literal is split because a hex escape takes in the hex digits that follow it: "\xB0C"
    // would be one escape, too large for a char.
    EXPECT_EQ(o.Header.HeaderLines[4], "Ringer, 20 \xB0"
                                       "C, 5 \x80");
    EXPECT_EQ(o.Header.HeaderLines[0], ""); // the defaults stay
}

TEST(MakeCpt, RefusedCommandLines) {
    // Apart from the first and the last case, a valid output path is given, so the refusal must
    // come from the other arguments.
    const std::vector<std::vector<std::string>> cases = {
        {"in.txt"},                                              // no output
        {"-o", "x.cpt", "--bogus"},                              // unknown option
        {"-o", "x.cpt", "--time-range", "0", "100"},             // the maximum has no unit
        {"-o", "x.cpt", "--potential-range", "5", "5 V"},        // equal ends
        {"-o", "x.cpt", "--current", "1"},                       // a current needs its unit
        {"-o", "x.cpt", "--current", "123456789012345678901 A"}, // 21 characters
        {"-o", "x.cpt", "--period", "soon"},
        {"-o", "x.cpt", "--line", "10", "text"},
        {"-o", "x.cpt", "--name", "\xE2\x9C\x93"}, // a check mark: not in the code page
        {"-o", "x.cpt", "--name", "\xC3"},         // cut UTF-8
        {"-o", "x.cpt", "--name", std::string(64, 'n')},
        {"-o", "x.cpt", "a.txt", "b.txt"},
        {"-o"},
    };
    for (const auto& args : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(ParseArguments(args, o, error)) << args.back();
        EXPECT_FALSE(error.empty());
        // Most cases name x.cpt before the faulty argument, so Output stays empty only if the
        // options are handed over after the whole list has parsed.
        EXPECT_TRUE(o.Output.empty()); // nothing taken over
    }
}

TEST(MakeCpt, Columns) {
    // Three of the five lines give samples; the comment and the blank line are skipped. The others
    // mix CR LF, comma with tab, semicolon with spaces, and both cases of the exponent letter.
    std::istringstream in("# time  potential\n"
                          "0 -0.07\r\n"
                          "\n"
                          "0.01,\t-0.0695\n"
                          "  2.5e-2 ; -6.9E-2  \n");
    std::vector<Sample> samples;
    std::string error;
    ASSERT_TRUE(ReadColumns(in, samples, error)) << error;
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[1].Time, Real::Make(0.01L));
    EXPECT_EQ(samples[2].Potential, Real::Make(-0.069L));
    EXPECT_EQ(samples[2].Conductance, Real());

    // A comma separates columns, so "1 1,5" holds the three numbers 1, 1 and 5 and is refused for
    // its count, not read as 1.5.
    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        {"0 1\n0.5\n", "line 2: expected two numbers, time and potential"},
        {"0 1 2\n", "line 1: expected two numbers, time and potential"},
        {"0 1\n1 1,5\n", "line 2: expected two numbers, time and potential"},
        {"0 x\n", "line 1: not a number, or beyond the range of the file's numbers"},
        {"0 1e39\n", "line 1: not a number, or beyond the range of the file's numbers"},
    };
    for (const auto& r : refused) {
        std::istringstream bad(r.text);
        // Two samples are put in beforehand, so that a refused read which cleared or appended
        // would show in the size.
        samples.assign(2, Sample{});
        EXPECT_FALSE(ReadColumns(bad, samples, error));
        EXPECT_EQ(error, r.error);
        EXPECT_EQ(samples.size(), 2u);
    }

    std::string many;
    for (int k = 0; k <= MaxSamples; ++k) {
        many += std::to_string(k) + " 0\n";
    }
    std::istringstream tooMany(many);
    EXPECT_FALSE(ReadColumns(tooMany, samples, error));
    EXPECT_EQ(error, "line 16380: more than 16379 samples");
}

} // namespace
} // namespace korvelin::makecpt
