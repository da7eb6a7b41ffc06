// The settings record: the default bytes, the round trip, damaged files and failed writes.
#include "document/settings_file.h"

#include <gtest/gtest.h>

#include "support/kit.h"

#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace korvelin {
namespace {

namespace fs = std::filesystem;

using korvelin::testing::TempDir;

using korvelin::testing::ReadBytes;
using korvelin::testing::WriteBytes;

// The default record, field by field from its table of offsets.
std::vector<std::uint8_t> DefaultRecord() {
    // The record starts as zeros and only the other bytes are filled in, so text terminators,
    // unused space and zero fields are covered without being listed.
    std::vector<std::uint8_t> r(1054, 0);
    // Copies the characters without their terminator, which the zero fill supplies. Each range
    // text has a slot of 21 bytes, 20 characters and the terminator, hence the offsets 0, 21, 42
    // and so on.
    auto text = [&](std::size_t at, const char* s) {
        for (std::size_t i = 0; s[i] != 0; ++i) {
            r[at + i] = static_cast<std::uint8_t>(s[i]);
        }
    };
    // The offset is taken by value, so advancing it here does not disturb the caller's, and
    // consecutive bytes need only their first position.
    auto bytes = [&](std::size_t at, std::initializer_list<int> v) {
        for (int b : v) {
            r[at++] = static_cast<std::uint8_t>(b);
        }
    };
    text(0, "0");
    text(21, "100 s");
    text(42, "-1");
    text(63, "1 V");
    text(84, "1 uA");
    bytes(105, {0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23});
    bytes(751, {2, 0, 10, 0});
    bytes(755, {0xFF, 0, 0, 0, 0, 0, 0xFF, 0, 0x80, 0x80, 0x80, 0, 0xFF, 0xFF, 0xFF, 0});
    for (std::size_t i = 0; i < 16; ++i) {
        // Sixteen custom colours of four bytes each: the last one, i = 15, starts at 771 + 60 =
        // 831.
        bytes(771 + 4 * i, {0xFF, 0xFF, 0xFF, 0});
    }
    bytes(903, {0x85, 0, 0, 0, 0, 0, 0x85, 0, 0, 0, 0, 0x40, 0x82, 0, 0, 0, 0, 0, 0x81});
    bytes(927, {12, 0});
    bytes(941, {3, 2, 2, 0});
    text(945, "Times New Roman");
    bytes(985, {0x2D, 0x01});
    text(987, "0");
    text(1008, "10 nS");
    text(1029, "10 G");
    bytes(1050, {7, 0, 7, 0});
    return r;
}

TEST(SettingsFile, DefaultRecordByteForByte) {
    TempDir dir;
    Document doc;
    doc.StartDirectory = dir.path().string();
    std::string error;
    ASSERT_TRUE(WriteSettings(doc, error)) << error;
    // Compares the file with the fixed layout. A round trip alone would not notice two fields
    // swapped alike in writing and reading.
    EXPECT_EQ(ReadBytes(dir.path() / "korvelin.ini"), DefaultRecord());
}

TEST(SettingsFile, ChangedRecordRoundTrips) {
    TempDir dir;
    Document doc;
    doc.StartDirectory = dir.path().string();
    // A character above the ASCII range has to come back as the same single byte.
    doc.Header.HeaderLines[3].Set("Operator \xB1");
    doc.Header.SamplingPeriod = Real::Make(0.0025L);
    doc.GraphSettings.EvaluationOption = EvaluateFourier;
    // The last of the sixteen entries, so a loop that stops short is noticed.
    doc.GraphSettings.CustomColors[15] = Rgb(1, 2, 3);
    doc.GraphSettings.PrintFont.FaceName.Set("DejaVu Serif");
    doc.GraphSettings.MarginLeft = Real::Make(-1);
    doc.GraphSettings.PrintFontColor = Rgb(1, 2, 3);
    doc.GraphSettings.PrintLineColor = Rgb(4, 5, 6);
    std::string error;
    ASSERT_TRUE(WriteSettings(doc, error)) << error;

    // Reading into a second document makes sure that the values compared come from the file and
    // are not left over from the one that was written.
    Document read;
    ASSERT_TRUE(ReadSettings(read, dir.path()));
    EXPECT_EQ(read.Header, doc.Header);
    EXPECT_EQ(read.GraphSettings, doc.GraphSettings);
    // The print colours at their own offsets: both default to 0, so a shifted write and read
    // would still round-trip.
    const std::vector<std::uint8_t> bytes = ReadBytes(dir.path() / "korvelin.ini");
    // Has to be an ASSERT, because the iterators below would run past the end of a shorter vector.
    ASSERT_EQ(bytes.size(), 1054u);
    // Each colour takes four bytes, red, green, blue and a zero: the font colour fills 977 to 980
    // and the line colour 981 to 984.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 977, bytes.begin() + 985),
              (std::vector<std::uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
}

TEST(SettingsFile, MissingShortOrLongFiles) {
    TempDir dir;
    Document doc;
    // Set to something other than the default, so that the failed read is seen to reset the
    // document and not merely to leave it alone.
    doc.GraphSettings.AxisParts = 3;
    EXPECT_FALSE(ReadSettings(doc, dir.path())); // none: defaults
    EXPECT_EQ(doc.GraphSettings, GraphSettings::Defaults());

    // One byte short of a record. The 0xFF filling would show up in the header if any of it were
    // taken over before the length was checked.
    WriteBytes(dir.path() / "korvelin.ini", std::vector<std::uint8_t>(1053, 0xFF));
    EXPECT_FALSE(ReadSettings(doc, dir.path())); // short: defaults
    EXPECT_EQ(doc.Header, ExperimentHeader::Defaults());

    std::vector<std::uint8_t> longer = DefaultRecord();
    // Differs from the default 10, so the value read at the end can only come from this file. The
    // 0xEE tail then stands for whatever follows the first record.
    longer[753] = 4; // AxisParts
    longer.resize(3000, 0xEE);
    WriteBytes(dir.path() / "korvelin.ini", longer);
    EXPECT_TRUE(ReadSettings(doc, dir.path())); // only the first record counts
    EXPECT_EQ(doc.GraphSettings.AxisParts, 4);
}

TEST(SettingsFile, DamagedValuesAreKeptButNotUsed) {
    GraphSettings g;
    g.AxisParts = 0;
    g.MarkStyle = 7;
    g.ReferencePoints = 0;
    g.AnalyticalPoints = -4;
    g.FrameWidth = Real();
    g.FrameHeight = Real::Make(0.5L);
    // The Usable functions put a fallback in place of a value that cannot be used. For the
    // partition that is 10 in place of 0, while 1 counts as usable further down although the graph
    // setup dialog refuses it.
    EXPECT_EQ(UsableAxisParts(g), 10);
    EXPECT_EQ(UsableMarkStyle(g), MarkDot);
    EXPECT_EQ(UsableReferencePoints(g), 7);
    EXPECT_EQ(UsableAnalyticalPoints(g), 7);
    // The lower limit for both point counts lies between these two: 2 is replaced by 7, and 3 is
    // used as it stands.
    for (const auto& [stored, used] : {std::pair{2, 7}, {3, 3}}) {
        g.ReferencePoints = g.AnalyticalPoints = static_cast<std::int16_t>(stored);
        EXPECT_EQ(UsableReferencePoints(g), used) << stored;
        EXPECT_EQ(UsableAnalyticalPoints(g), used) << stored;
    }
    EXPECT_EQ(UsableFrameWidth(g).value(), 16);
    EXPECT_EQ(UsableFrameHeight(g).value(), 24);
    g.AxisParts = 1;
    g.MarkStyle = MarkNone;
    EXPECT_EQ(UsableAxisParts(g), 1);
    EXPECT_EQ(UsableMarkStyle(g), MarkNone);
}

TEST(SettingsFile, RangeTextsThatDoNotParseLeaveTheirAxisWithoutARange) {
    std::vector<std::uint8_t> record = DefaultRecord();
    // The time maximum starts at offset 21 and holds "100 s", so index 4 is its unit letter.
    // Zeroing the first byte of a text, as on the next line, makes it empty.
    record[21 + 4] = 'x'; // time maximum "100 x": no unit
    record[1008] = 0;     // conductance maximum "": no unit
    TempDir dir;
    WriteBytes(dir.path() / "korvelin.ini", record);
    Document doc;
    // Texts that do not parse are no reason to reject the record: reading succeeds, and the
    // trouble shows only when the ranges are parsed.
    ASSERT_TRUE(ReadSettings(doc, dir.path()));
    EXPECT_FALSE(doc.ParseRangesAfresh());
    EXPECT_FALSE(HasValidRange(doc.TimeRange));
    EXPECT_FALSE(HasValidRange(doc.ConductanceRange));
    // One bad axis does not take the others with it; the potential range is there although the
    // parse as a whole reported failure.
    EXPECT_TRUE(HasValidRange(doc.PotentialRange));
    // Values on such an axis are shown in its base unit, never divided by zero.
    EXPECT_EQ(AxisQuantityText(12.5L, doc.TimeRange), "12.5000 s");
    // The text has four decimals of the base unit, so 2e-9 S comes out as zero.
    EXPECT_EQ(AxisQuantityText(2e-9L, doc.ConductanceRange), "0.0000 S");
}

TEST(SettingsFile, TextsWithoutTerminatorAreCut) {
    std::vector<std::uint8_t> record = DefaultRecord();
    // Fills all 21 bytes of the slot, terminator included. The reader has to stop at 20 characters
    // and not run on into the text that starts at 42.
    std::fill(record.begin() + 21, record.begin() + 42, 'x');
    TempDir dir;
    WriteBytes(dir.path() / "korvelin.ini", record);
    Document doc;
    ASSERT_TRUE(ReadSettings(doc, dir.path()));
    EXPECT_EQ(doc.Header.TimeRangeText.Max.View(), std::string(20, 'x'));
}

TEST(SettingsFile, FailedWriteKeepsTheOldRecord) {
    TempDir dir;
    Document doc;
    // The start directory does not exist, so the record cannot be created there and the write has
    // to report an error text.
    doc.StartDirectory = (dir.path() / "missing").string();
    std::string error;
    EXPECT_FALSE(WriteSettings(doc, error));
    EXPECT_FALSE(error.empty());

    doc.StartDirectory = dir.path().string();
    ASSERT_TRUE(WriteSettings(doc, error));
    // A directory in the place of the temporary file's rename target makes the rename fail.
    fs::remove(dir.path() / "korvelin.ini");
    fs::create_directory(dir.path() / "korvelin.ini");
    EXPECT_FALSE(WriteSettings(doc, error));
    EXPECT_TRUE(fs::is_directory(dir.path() / "korvelin.ini"));
    // The directory may hold only the blocking entry: a write that fails at the rename has to
    // remove its temporary file too.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "korvelin.ini") << "temporary file left behind";
    }
}

// korvelin.ini is a name the program chooses: a link planted there, to a file or to no file,
// is replaced by the record, and what it named is neither written nor made.
TEST(SettingsFile, WritingReplacesALinkPlantedAtItsNameNeverItsTarget) {
    TempDir dir;
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directory(elsewhere);
    WriteBytes(elsewhere / "precious", {'k', 'e', 'e', 'p'});
    Document doc;
    doc.StartDirectory = (dir.path() / "start").string();
    fs::create_directory(doc.StartDirectory);
    for (const char* target : {"precious", "missing"}) {
        SCOPED_TRACE(target);
        // On the second pass this removes the record written by the first, since create_symlink
        // fails if the name is taken. On the first pass there is nothing to remove, which is no
        // error.
        fs::remove(SettingsPath(doc));
        fs::create_symlink(elsewhere / target, SettingsPath(doc));
        std::string error;
        ASSERT_TRUE(WriteSettings(doc, error)) << error;
        // is_symlink looks at the name itself, whereas file_size follows a link. Both checks are
        // needed to show that a real file of full length now stands there.
        EXPECT_FALSE(fs::is_symlink(SettingsPath(doc)));
        EXPECT_EQ(fs::file_size(SettingsPath(doc)), SettingsRecordSize);
        EXPECT_EQ(ReadBytes(elsewhere / "precious"),
                  (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
        EXPECT_FALSE(fs::exists(elsewhere / "missing"));
    }
}

TEST(SettingsFile, PathAtTheRootHasOneSeparator) {
    Document doc;
    // Both directories here already end in a separator, which must not be doubled when the file
    // name is added.
    doc.StartDirectory = "/";
    EXPECT_EQ(SettingsPath(doc).string(), "/korvelin.ini");
    doc.StartDirectory = "/home/lab/";
    EXPECT_EQ(SettingsPath(doc).string(), "/home/lab/korvelin.ini");
}

} // namespace
} // namespace korvelin
