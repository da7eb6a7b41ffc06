// korvelin-make-cpt: text tables as acquisition programs export them, read as samples.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <sstream>

#include "files/cpt/experiment_file.h"
#include "make_cpt_test_support.h"
#include "recording.h"

namespace korvelin::makecpt {
namespace {

using testing::R;

// A CSV with a title row in milliseconds and millivolts, CR LF line ends and the byte order
// mark that spreadsheet programs put first.
constexpr char CsvInMillivolts[] = "\xEF\xBB\xBFt (ms),Vm [mV],I [pA]\r\n"
                                   "0,-50.2,12\r\n"
                                   "0.1,-50.1,13\r\n"
                                   "0.2,-49.9,11\r\n";

// Semicolons and decimal commas, as a German spreadsheet saves CSV.
constexpr char SemicolonsWithDecimalCommas[] = "Zeit [s];Spannung [mV]\n"
                                               "0,000;-65,3\n"
                                               "0,001;-65,1\n"
                                               "0,002;-64,9\n";

// An Axon Text File: version line, record and column counts, quoted records, quoted titles.
constexpr char Atf[] = "ATF\t1.0\n"
                       "2\t3\n"
                       "\"AcquisitionMode=Gap Free\"\n"
                       "\"Comment=cell 4\"\n"
                       "\"Time (s)\"\t\"Trace #1 (mV)\"\t\"Trace #2 (pA)\"\n"
                       "0\t-70.1\t12\n"
                       "0.0001\t-70.0\t13\n"
                       "0.0002\t-69.8\t11\n";

// Tabs without any title row: seconds and volts.
constexpr char TabsWithoutTitles[] = "0\t-0.0701\n0.5\t-0.0700\n1.0\t-0.0698\n";

// What our own tool has always read: spaces, comments and blank lines.
constexpr char PlainColumns[] = "# time  potential\n"
                                "0 -0.07\r\n"
                                "\n"
                                "0.01,\t-0.0695\n"
                                "  2.5e-2 ; -6.9E-2  \n";

Recording Read(const std::string& text, const ColumnSetup& setup = {}) {
    std::istringstream in(text);
    Recording r;
    std::string error;
    EXPECT_TRUE(ReadRecording(in, setup, r, error)) << error;
    return r;
}

TEST(MakeCptRecording, ReadsWhatOtherProgramsWrite) {
    const struct {
        const char* name;
        const char* text;
        const char* lastTime; // in seconds and volts
        const char* lastPotential;
        const char* timeUnit;
        const char* potentialUnit;
        UnitSource source;
    } cases[] = {
        {"csv", CsvInMillivolts, "0.0002", "-0.0499", "ms", "mV", UnitSource::Title},
        {"semicolons", SemicolonsWithDecimalCommas, "0.002", "-0.0649", "s", "mV",
         UnitSource::Title},
        {"atf", Atf, "0.0002", "-0.0698", "s", "mV", UnitSource::Title},
        {"tabs", TabsWithoutTitles, "1", "-0.0698", "s", "V", UnitSource::Default},
        {"plain", PlainColumns, "0.025", "-0.069", "s", "V", UnitSource::Default},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Recording r = Read(c.text);
        ASSERT_EQ(r.Samples.size(), 3u);
        EXPECT_EQ(r.Rows, 3u);
        EXPECT_EQ(r.Samples[0].Time, Real());
        EXPECT_EQ(r.Samples[2].Time, R(c.lastTime));
        EXPECT_EQ(r.Samples[2].Potential, R(c.lastPotential));
        EXPECT_EQ(r.Samples[2].Conductance, Real());
        EXPECT_EQ(r.TimeUnit.Name, c.timeUnit);
        EXPECT_EQ(r.PotentialUnit.Name, c.potentialUnit);
        EXPECT_EQ(r.PotentialUnitSource, c.source);
        EXPECT_EQ(r.AboveTenVolts, 0u);
    }
    EXPECT_EQ(Read(Atf).Titles[1], "Trace #1 (mV)");
    // Two equal times in a row are no going back.
    EXPECT_EQ(Read("0 -0.07\n0.001 -0.07\n0.001 -0.07\n0.002 -0.07\n").Samples.size(), 4u);
}

TEST(MakeCptRecording, OptionsChooseColumnsAndUnits) {
    ColumnSetup setup;
    setup.PotentialColumn = 3;
    setup.PotentialUnit = FindColumnUnit("uV", Quantity::Potential); // wins over "(pA)"
    setup.TimeUnit = FindColumnUnit("s", Quantity::Time);            // wins over "(ms)"
    Recording r = Read(CsvInMillivolts, setup);
    EXPECT_EQ(r.Samples[1].Time, R("0.1"));
    EXPECT_EQ(r.Samples[1].Potential, R("13e-6"));
    EXPECT_EQ(r.PotentialUnitSource, UnitSource::Option);

    // Titles separated by spaces come as words; a word in brackets belongs to the one before.
    r = Read("t (ms)  Vm (mV)\n0 -50\n1 -51\n");
    EXPECT_EQ(r.Samples[1].Time, R("0.001"));
    EXPECT_EQ(r.Samples[1].Potential, R("-0.051"));

    // Millivolts read as volts are counted for the warning.
    r = Read("time_s,vm\n0,-70\n1,-71\n2,5\n");
    EXPECT_EQ(r.AboveTenVolts, 2u);

    setup = {};
    setup.Every = 2;
    setup.Keep = 1;
    r = Read(PlainColumns, setup);
    ASSERT_EQ(r.Samples.size(), 1u); // rows 0 and 2, of which one is kept
    EXPECT_EQ(r.Rows, 3u);
    EXPECT_EQ(Extended(r.LastTime), Extended(R("0.025"))); // the rows after it are still read
}

TEST(MakeCptRecording, RefusesWithLineAndColumn) {
    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        {"time_s,vm_mv\n0,-70\n1,x\n", "line 3, column 2: \"x\" is not a number"},
        {"0;-70;1\n1;;2\n", "line 2, column 2: the cell is empty"},
        {"0 -0.07\n0.01 NaN\n", "line 2, column 2: \"NaN\" is not a finite number"},
        {"0 -0.07\n1e999 0\n", "line 2, column 1: \"1e999\" is beyond the range of the file's "
                               "numbers"},
        {"# t V\n0 -0.07\n0.02 -0.07\n\n0.01 -0.07\n",
         "line 5, column 1: the time \"0.01\" is earlier than \"0.02\" on line 3; the times must "
         "not go backwards"},
        {"0 1\n0.5\n", "line 2: 1 column, where line 1 has 2"},
        {"0\n", "line 1: 1 column, so there is no column 2 for the potential"},
        {"t (ms),I (pA)\n0,1\n",
         "column 2 \"I (pA)\": \"pA\" is not a unit of potential (V, mV, uV); choose the column "
         "with --potential-column or give its unit with --potential-unit"},
        {"Time (ms) Membrane potential (mV)\n0 -70\n",
         "the title row names 3 columns, but the rows have 2, so the titles cannot say the "
         "units; give --time-unit and --potential-unit"},
        {"ATF\t1.0\n2\t2\n\"a=b\"\n", "the ATF preamble ends early, at line 3"},
        {"ATF\t1.0\n1\t2\nplain\n\"t (s)\"\t\"V (mV)\"\n",
         "line 3: expected ATF header record 1 of 1, a quoted \"key=value\""},
        {"ATF\t1.0\n0\t3\n\"t (s)\"\t\"V (mV)\"\n0\t1\n",
         "line 3: the ATF preamble announces 3 columns, but the title line names 2"},
        {"ATF\t1.0\n0\t2\n\"t (s)\"\t\"V (mV)\"\t\"I (pA)\"\n0\t1\t2\n",
         "line 3: the ATF preamble announces 2 columns, but the title line names 3"},
        {"ATF 1.0\nsome\n",
         "line 2: an ATF file gives here the number of header records and of columns"},
        {"\xFF\xFE"
         "0\0 \0"
         "1\0",
         "the file is UTF-16 text; save it as UTF-8 or ANSI text"},
        {"t,v\n0,\"1,234\"\n",
         "line 2, column 2: \"1,234\" is ambiguous in a file separated by commas: its comma may "
         "separate thousands or decimals; write the number with a decimal point and without a "
         "thousands separator"},
        {"0 -0.07\r0.01 -0.07\r",
         "line 1: the lines end in CR alone, as in old Mac text; convert the line ends to LF or "
         "CR LF"},
        {"0 -0.07\n0.01 -0.07\r0.02 -0.07\n",
         "line 2: the lines end in CR alone, as in old Mac text; convert the line ends to LF or "
         "CR LF"},
    };
    for (const auto& r : refused) {
        std::istringstream in(r.text);
        Recording recording;
        recording.Rows = 99;
        std::string error;
        EXPECT_FALSE(ReadRecording(in, {}, recording, error)) << r.text;
        EXPECT_EQ(error, r.error);
        EXPECT_EQ(recording.Rows, 99u); // left as it was
    }
    // A NUL in a cell is shown, not left to end the message early.
    std::istringstream nul(std::string("0 -0.07\n0.01 -0\0\n", 18));
    Recording recording;
    std::string error;
    EXPECT_FALSE(ReadRecording(nul, {}, recording, error));
    EXPECT_EQ(error, "line 2, column 2: \"-0\\0\" is not a number");
}

// A file that is no text table is named for what it is, wherever its first line ends; a NUL
// in a later row is still a bad cell of a text table.
TEST(MakeCptRecording, ABinaryInputIsNamedForWhatItIs) {
    const auto image = [](int samples) {
        const std::vector<Sample> s(static_cast<std::size_t>(samples));
        const std::vector<std::uint8_t> bytes =
            EncodeExperimentFile(s, ExperimentHeader::Defaults());
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string experimentFile = "the file is an experiment data file, not a table of "
                                       "columns";
    const std::string notText = "the file is not text (line ";
    const std::string asText = "); give a table of columns as text";
    const struct {
        std::string bytes;
        std::string error;
    } refused[] = {
        {image(3), experimentFile},
        {image(9), experimentFile}, // its count of 10 is a line feed
        {image(0), experimentFile},
        {std::string("\x7F"
                     "ELF\x02\x01\x01\0\0\0\0\n",
                     12),
         notText + "1 holds the byte 0x7F" + asText},
        {"\x89PNG\r\n\x1A\n", notText + "2 holds the byte 0x1A" + asText},
        {"# t V\n\x01\x02\r\x03 4\n", notText + "2 holds the byte 0x01" + asText},
        {"0 -0.07\n0.01 -0.07\r\x05\n", notText + "2 holds the byte 0x05" + asText},
    };
    for (const auto& r : refused) {
        std::istringstream in(r.bytes);
        Recording recording;
        std::string error;
        EXPECT_FALSE(ReadRecording(in, {}, recording, error));
        EXPECT_EQ(error, r.error);
    }
    // Tabs, form feeds and CR LF are text; so is a first line that only seems to begin a file.
    std::istringstream text("# page 2\f\n2\t-0.07\r\n3\t-0.08\n");
    Recording recording;
    std::string error;
    EXPECT_TRUE(ReadRecording(text, {}, recording, error)) << error;
}

// A line of ten million empty cells costs about its own size, not a string for each cell.
TEST(MakeCptRecording, ALongLineOfEmptyCellsIsReadInLittleMemory) {
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    std::istringstream in("0,-0.07\n" + std::string(10'000'000, ',') + "\n");
    Recording recording;
    std::string error;
    EXPECT_FALSE(ReadRecording(in, {}, recording, error));
    EXPECT_EQ(error, "line 2: 0 columns, where line 1 has 2");
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 150L * 1024) << "kB";
}

} // namespace
} // namespace korvelin::makecpt
