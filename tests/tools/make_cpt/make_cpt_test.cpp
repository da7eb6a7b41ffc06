// korvelin-make-cpt: its command line, its columns and the header texts in Windows ANSI.
#include "make_cpt.h"

#include <gtest/gtest.h>

#include "document/document.h"

namespace korvelin::makecpt {
namespace {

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
    EXPECT_EQ(o.Header.HeaderLines[4], "Ringer, 20 \xB0"
                                       "C, 5 \x80");
    EXPECT_EQ(o.Header.HeaderLines[0], ""); // the defaults stay
    EXPECT_TRUE(o.TimeRangeGiven && o.PotentialRangeGiven && o.PeriodGiven);
    EXPECT_FALSE(o.Split);

    ASSERT_TRUE(
        ParseArguments({"-o", "x.cpt", "--time-unit", "\xC2\xB5s", "--potential-unit", "mV",
                        "--time-column", "3", "--potential-column", "1", "--every", "4", "--split"},
                       o, error))
        << error;
    EXPECT_EQ(o.Columns.TimeUnit->Exponent, -6);
    EXPECT_EQ(o.Columns.PotentialUnit->Exponent, -3);
    EXPECT_EQ(o.Columns.TimeColumn, 3);
    EXPECT_EQ(o.Columns.PotentialColumn, 1);
    EXPECT_EQ(o.Columns.Every, 4);
    EXPECT_TRUE(o.Split);
    EXPECT_FALSE(o.TimeRangeGiven || o.PotentialRangeGiven || o.PeriodGiven);
}

// After "--" the input may start with "-"; --version needs no output.
TEST(MakeCpt, ADoubleDashEndsTheOptionsAndVersionStandsAlone) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseArguments({"-o", "x.cpt", "--", "-in.txt"}, o, error)) << error;
    EXPECT_EQ(o.Input, "-in.txt");
    ASSERT_TRUE(ParseArguments({"--version"}, o, error)) << error;
    EXPECT_TRUE(o.Version);
}

// A short name is its long one; --help reads on, so that a slip after it is still refused.
TEST(MakeCpt, ShortNamesAndHelpReadOn) {
    Options o;
    std::string error;
    ASSERT_TRUE(ParseArguments({"-h", "--output", "x.cpt"}, o, error)) << error;
    EXPECT_TRUE(o.Help);
    EXPECT_EQ(o.Output, "x.cpt");
    EXPECT_FALSE(ParseArguments({"--help", "--bogus"}, o, error));
    EXPECT_EQ(error, "unknown option --bogus");
}

// The refusals of the command line itself name the option as it was typed.
TEST(MakeCpt, RefusalsNameTheOptionAsTyped) {
    const std::pair<std::vector<std::string>, std::string_view> cases[] = {
        {{"-o"}, "-o needs a value"},
        {{"-o", "x.cpt", "--line", "4"}, "--line needs 2 values"},
        {{"-o", "x.cpt", "--time-range", "0"}, "--time-range needs 2 values"},
        {{"-o", "x.cpt", "-"}, ""}, // "-" is the standard input, no option
        {{"-o", "x.cpt", "-x"}, "unknown option -x"},
        {{"-o", "x.cpt", "--", "-x", "-y"}, "more than one input file: -y"},
        {{"-o", "x.cpt", "--line", "x", "text"},
         "--line: the line number must be 0 to 9, not \"x\""},
        {{"-o", "x.cpt", "--time-column", "x"},
         "--time-column: \"x\" is not a column number, 1 or more"},
    };
    for (const auto& [args, refusal] : cases) {
        Options o;
        std::string error;
        EXPECT_EQ(ParseArguments(args, o, error), refusal.empty()) << args.back();
        EXPECT_EQ(error, refusal);
    }
}

// --help lists each option once, by both its names, its further lines in the column, and
// the end of the options after them.
TEST(MakeCpt, HelpListsTheOptions) {
    const std::string usage = Usage();
    for (const std::string_view lines : {
             "Options:\n"
             "  -o, --output FILE          the experiment data file to write (required)\n",
             "  --potential-unit V|mV|uV   the unit of the potentials, instead of the title's\n"
             "                             (\xC2\xB5 may stand for u)\n",
             "  --version                  the version of this program\n"
             "  --                         ends the options: the argument after it is the\n"
             "                             input, even when its name starts with -\n"
             "\n"
             "Range and current texts",
         }) {
        EXPECT_NE(usage.find(lines), std::string::npos) << lines;
    }
    EXPECT_EQ(usage.find("\n  -o "), std::string::npos);
    EXPECT_EQ(usage.find("\n  -h "), std::string::npos);
}

TEST(MakeCpt, RefusedCommandLines) {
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
        {"-o", "x.cpt", "--time-unit", "min"},
        {"-o", "x.cpt", "--potential-unit", "mv"},
        {"-o", "x.cpt", "--potential-unit"},
        {"-o", "x.cpt", "--every", "0"},
        {"-o", "x.cpt", "--every", "2x"},
        {"-o", "x.cpt", "--time-column", "0"},
        {"-o", "x.cpt", "--potential-column", "1"}, // the time's column
        {"-o", "x.cpt", "a.txt", "--", "b.txt"},    // still one input
    };
    for (const auto& args : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(ParseArguments(args, o, error)) << args.back();
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(o.Output.empty()); // nothing taken over
    }
}

} // namespace
} // namespace korvelin::makecpt
