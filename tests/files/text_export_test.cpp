// The text export: the text byte for byte, the shipped exports, the free-space rule, the
// proposed name, and a failed write that keeps the earlier file.
#include "files/text_export.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/resource.h>

#include "files/cpt/experiment_file.h"
#include "files/file_fixtures.h"

namespace korvelin {
namespace {

using namespace korvelin::testing;

// Builds documents with chosen axis ranges and samples and compares the text of BuildExportText
// with literal lines or with stored exports. The ranges matter because they decide the unit and
// the number of decimals in each column. Further tests cover the size rule and the proposed file
// name. The tests of WriteExport pass the free space as an argument, so a full disk can be played
// without filling one, and they look at the directory afterwards to see what a refused or broken
// write left there.
Sample MakeSample(long double t, long double e, long double g) {
    return Sample{Real::Make(t), Real::Make(e), Real::Make(g)};
}

// Time and conductance start at 0. A lower end may be given without a unit and takes that of the
// upper end, as in "-100" with "100 mV". The checks are EXPECT because ASSERT cannot be used in a
// function that returns a value.
Document WithRanges(const char* timeMax, const char* potentialMin, const char* potentialMax,
                    const char* conductanceMax) {
    Document d;
    EXPECT_TRUE(ParseRange("0", timeMax, TimeUnits(), d.TimeRange));
    EXPECT_TRUE(ParseRange(potentialMin, potentialMax, PotentialUnits(), d.PotentialRange));
    EXPECT_TRUE(ParseRange("0", conductanceMax, ConductanceUnits(), d.ConductanceRange));
    return d;
}

// Splits at CR LF and drops the separators. After the loop, at stands behind the last CR LF, so a
// text that does not end with one is reported. An empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        lines.push_back(text.substr(at, end - at));
    }
    EXPECT_EQ(at, text.size()) << "text after the last CR LF";
    return lines;
}

TEST(TextExport, WholeFileInMillisecondsMillivoltsAndNanosiemens) {
    Document d = WithRanges("500 ms", "-100", "100 mV", "10 nS");
    // The second sample shows that -0.00001 V, which is -0.01 mV, rounds to "-0.0" and keeps its
    // sign. In the third, 1234.5 s becomes 1234500.00 ms: a number wider than its column pushes
    // the line out instead of being cut.
    d.Samples = {MakeSample(0, -0.0126L, 0), MakeSample(0.0125L, -0.00001L, 1.5e-9L),
                 MakeSample(1234.5L, -12.345678L, -2e-8L)};
    EXPECT_EQ(BuildExportText(d), "Korvelin\r\n"
                                  "Time\tPotent.\tConduc.\r\n"
                                  "[ms]\t[mV]\t[nS]\r\n"
                                  "  0.00\t -12.6\t  0.00\r\n"
                                  " 12.50\t  -0.0\t  1.50\r\n"
                                  "1234500.00\t-12345.7\t-20.00\r\n");
}

TEST(TextExport, ColumnsWithZeroAndFourDecimals) {
    // Potential in whole millivolts, conductance with four decimals, time in seconds with
    // three decimals plus one.
    Document d = WithRanges("5 s", "-1000", "1000 mV", "0.5 nS");
    // In the first case -0.0126 V is -12.6 mV, which rounds to -13 and is padded to six
    // characters, and 1.23456e-10 S is 0.123456 nS, written as 0.1235. The others round to zero
    // from both sides, and the negative ones keep their minus sign.
    const struct {
        Sample sample;
        const char* line;
    } cases[] = {
        {MakeSample(0.5L, -0.0126L, 1.23456e-10L), "0.5000\t   -13\t0.1235"},
        {MakeSample(0, 0.0004L, 0), "0.0000\t     0\t0.0000"},
        {MakeSample(0, -0.0004L, -1e-15L), "0.0000\t    -0\t-0.0000"},
    };
    for (const auto& c : cases) {
        d.Samples = {c.sample};
        const auto lines = Lines(BuildExportText(d));
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[2], "[s]\t[mV]\t[nS]");
        EXPECT_EQ(lines[3], c.line);
    }
    // A potential of 34 digits in millivolts is cut to its first 20.
    d.Samples = {MakeSample(12.25L, 1e30L, 0)};
    const std::string line = Lines(BuildExportText(d))[3];
    EXPECT_EQ(line.substr(0, 8), "12.2500\t");
    // The time and its tab fill the first 8 characters, so the potential runs from there to the
    // last tab.
    const std::string potential = line.substr(8, line.rfind('\t') - 8);
    EXPECT_EQ(potential.size(), 20u);
    EXPECT_EQ(potential.find_first_not_of("0123456789"), std::string::npos) << potential;
    // Short enough for the fast path, which cuts as well: -1500000000000000.0000 V.
    Document volts = WithRanges("5 s", "-1", "1 V", "0.5 nS");
    volts.Samples = {MakeSample(0, -1.5e15L, 0)};
    // With four decimals the number would take 22 characters: the sign, 16 digits, the point and 4
    // zeros. Cutting it to 20 drops the last two zeros.
    EXPECT_EQ(Lines(BuildExportText(volts))[3], "0.0000\t-1500000000000000.00\t0.0000");
}

TEST(TextExport, EmptyDocumentWritesThreeLines) {
    const Document d;
    EXPECT_EQ(BuildExportText(d), "Korvelin\r\nTime\tPotent.\tConduc.\r\n[s]\t[V]\t[nS]\r\n");
}

// An axis whose texts never parsed writes its values in the base unit instead of dividing by
// the missing unit factor, with four decimals, and the time one more as always.
TEST(TextExport, AxisWithoutRangeWritesBaseUnits) {
    Document d;
    d.PotentialRange = AxisRange{};
    d.Samples = {MakeSample(1, -0.0126L, 0)};
    auto lines = Lines(BuildExportText(d));
    EXPECT_EQ(lines[2], "[s]\t[V]\t[nS]");
    EXPECT_EQ(lines[3], "  1.00\t-0.0126\t  0.00");
    d = WithRanges("5 s", "-1", "1 V", "10 nS");
    d.TimeRange = AxisRange{};
    d.Samples = {MakeSample(1.5L, -0.0126L, 0)};
    lines = Lines(BuildExportText(d));
    EXPECT_EQ(lines[2], "[s]\t[V]\t[nS]");
    EXPECT_EQ(lines[3].substr(0, lines[3].find('\t')), "1.50000");
}

// The text of each shipped recording: the whole export where nothing was evaluated, and the
// time and potential columns (which evaluating leaves alone) everywhere.
TEST(TextExport, MatchesTheShippedExports) {
    std::ifstream manifest(VectorPath("manifest.jsonl"));
    std::string entry;
    int compared = 0;
    while (std::getline(manifest, entry)) {
        // The 9 is the length of the searched text up to and including the quote that opens the
        // value, so nameAt is the first character of the name.
        const std::size_t nameAt = entry.find("\"name\": \"") + 9;
        const std::string name = entry.substr(nameAt, entry.find('"', nameAt) - nameAt);
        SCOPED_TRACE(name);
        Document d;
        ExperimentData data;
        ASSERT_EQ(ReadExperimentData(VectorPath(name + ".cpt"), data), ReadResult::Ok);
        ApplyExperimentData(d, std::move(data));
        // Option ends with the quote that opens the lower value, so reading up to the next quote
        // gives that value without its quotes. Entries without the option keep the conductance
        // range the document has after loading.
        constexpr std::string_view Option = "\"--conductance-range\", \"";
        if (const std::size_t at = entry.find(Option); at != std::string::npos) {
            std::istringstream args(entry.substr(at + Option.size()));
            std::string min, max;
            std::getline(args, min, '"');
            args.ignore(3); // the comma, a space and the opening quote
            std::getline(args, max, '"');
            ASSERT_TRUE(ParseRange(min, max, ConductanceUnits(), d.ConductanceRange));
        }
        const std::string expected = ReadAll(VectorPath(name + ".txt"));
        const std::string ours = BuildExportText(d);
        if (name == "header_only") {
            EXPECT_EQ(ours, expected);
        }
        const auto want = Lines(expected);
        const auto got = Lines(ours);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // The three heading lines are compared whole. Later lines are cut at the last tab of
            // the expected line, which drops the conductance. The same position is used for our
            // line, so the widths of the first two columns must agree too.
            const std::size_t cut = i < 3 ? std::string::npos : want[i].rfind('\t');
            ASSERT_EQ(got[i].substr(0, cut), want[i].substr(0, cut)) << "line " << i + 1;
        }
        ++compared;
    }
    // If the manifest could not be opened, the loop would not run and the test would pass without
    // comparing anything.
    EXPECT_GT(compared, 10);
}

TEST(TextExport, FreeSpaceRule) {
    // The cases fix the need at 18 bytes for each sample plus 1000: 1000 samples need 19000 bytes
    // and 2000 need 37000. (Huge - 1000) / 18 is the largest count whose need can still be
    // expressed, so it must be accepted.
    constexpr auto Huge = std::numeric_limits<std::uintmax_t>::max();
    const struct {
        std::size_t samples;
        std::optional<std::uintmax_t> free;
        bool enough;
    } cases[] = {
        {1000, 19000, true},
        {1000, 18999, false},
        {2000, 37000, true},
        {2000, 36999, false},
        {0, 1000, true},
        {0, 999, false},
        {std::numeric_limits<std::size_t>::max(), Huge, false}, // 18 n would overflow
        {(Huge - 1000) / 18, Huge, true},
        {10, std::nullopt, false}, // the file system could not be asked
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EnoughSpaceForExport(c.samples, c.free), c.enough) << c.samples;
    }
}

TEST(TextExport, ProposedName) {
    // The title is cut at its first dot and then to eight characters before ".txt" is added:
    // "a.b.cpt" gives "a" and "relaxation" gives "relaxati". An empty title leaves just the
    // extension.
    const struct {
        const char* title;
        const char* proposed;
    } cases[] = {
        {"", ".txt"},         {"tiny3.cpt", "tiny3.txt"}, {"relaxation.cpt", "relaxati.txt"},
        {"a.b.cpt", "a.txt"}, {"NODOT", "NODOT.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProposedExportName(c.title), c.proposed);
    }
}

class WriteExportFile : public ::testing::Test {
protected:
    WriteExportFile() {
        // The count of 1000 belongs to the limits used below: 18 * 1000 + 1000 = 19000 bytes are
        // enough and 18999 are not.
        for (int k = 0; k < 1000; ++k) {
            doc.Samples.push_back(MakeSample(k * 0.01L, -0.06L, 0));
        }
    }
    TempDir dir;
    Document doc;
    std::string error;
};

TEST_F(WriteExportFile, WritesTheTextAndRefusesWhenSpaceIsShort) {
    const auto path = dir / "out.txt";
    EXPECT_EQ(WriteExport(doc, path, 18999, error), ExportResult::DiskFull);
    EXPECT_FALSE(fs::exists(path));
    // Free space that could not be determined counts as too little, and here too the refusal comes
    // before a file is created.
    EXPECT_EQ(WriteExport(doc, path, std::nullopt, error), ExportResult::DiskFull);
    EXPECT_FALSE(fs::exists(path));

    ASSERT_EQ(WriteExport(doc, path, 19000, error), ExportResult::Written) << error;
    EXPECT_EQ(ReadAll(path), BuildExportText(doc));
    EXPECT_TRUE(FreeSpace(dir.path()).has_value());
    EXPECT_FALSE(FreeSpace(dir / "no such directory").has_value());
}

TEST_F(WriteExportFile, FailedWriteKeepsTheEarlierExport) {
    const auto path = dir / "out.txt";
    ASSERT_EQ(WriteExport(doc, path, 1 << 30, error), ExportResult::Written) << error;
    const std::string earlier = ReadAll(path);

    // A file size limit makes the write fail part way, even for a user who may write anywhere.
    doc.Samples.push_back(MakeSample(99, 0, 0));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
    // write fail with an error that WriteExport can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The text of 1001 samples is well over 4096 bytes. The hard limit stays as it was, because an
    // ordinary user may raise the soft limit again only up to the hard one.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const ExportResult result = WriteExport(doc, path, 1 << 30, error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are put back before the checks, so that neither the checks nor later tests
    // run under them.
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, ExportResult::Failed);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadAll(path), earlier);
    // One entry in the directory means that out.txt is alone there: the failed write left no
    // partial or temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    EXPECT_EQ(WriteExport(doc, dir / "missing" / "out.txt", 1 << 30, error), ExportResult::Failed);
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace korvelin
