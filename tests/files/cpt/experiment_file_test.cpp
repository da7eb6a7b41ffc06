// The experiment data file: the shipped recordings, every malformed kind, truncation at
// every length, and what opening a file does to the Document.
#include "files/cpt/experiment_file.h"

#include <gtest/gtest.h>

#include "document/byte_codec.h"
#include "files/file_fixtures.h"

namespace korvelin {
namespace {

using namespace korvelin::testing;

// Starts from the defaults and overrides only some texts, so the second header line stays empty
// and the sampling period stays at the 10.0 ms that the description tests expect. The range texts
// carry units on their upper ends, which lets the opening test check that "20 s" is read as 20.
ExperimentHeader TestHeader() {
    ExperimentHeader h = ExperimentHeader::Defaults();
    h.TimeRangeText = {FixedText<21>("10"), FixedText<21>("20 s")};
    h.PotentialRangeText = {FixedText<21>("-80"), FixedText<21>("20 mV")};
    h.CurrentText.Set("2 nA");
    h.HeaderLines[0].Set("01.02.1995");
    return h;
}

// Times rise by 0.5 from 10 and potentials by 0.001 from -0.05, so every sample differs from its
// neighbours and a lost or shifted one shows up. Sample 2, for instance, has time 10 + 2 * 0.5 =
// 11, the value the opening test looks for.
std::vector<Sample> TestSamples(int n) {
    std::vector<Sample> s(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        s[static_cast<std::size_t>(k)].Time = Real::Make(10 + k * 0.5L);
        s[static_cast<std::size_t>(k)].Potential = Real::Make(-0.05L + k * 0.001L);
    }
    return s;
}

TEST(ExperimentFile, HeaderOnlyFileOf761Bytes) {
    const auto bytes = ReadBytes(VectorPath("header_only.cpt"));
    // 8 bytes of list head and 753 of header item, a 2-byte type word and a 751-byte body.
    ASSERT_EQ(bytes.size(), 761u);
    ExperimentData data;
    ASSERT_EQ(DecodeExperimentFile(bytes, data), ReadResult::Ok);
    EXPECT_TRUE(data.Samples.empty());
    EXPECT_EQ(data.Header.TimeRangeText.Max, "5 s");
    EXPECT_EQ(data.Header.CurrentText, "1 nA");
    EXPECT_EQ(data.Header.SamplingPeriod, Real::Make(0.01L));
    // The degree sign stays the single Windows ANSI byte it is in the file.
    EXPECT_EQ(data.Header.HeaderLines[4], "Ringer solution, 20 \xB0"
                                          "C");
    EXPECT_EQ(BuildDescription(data.Header), "Date and time: \t12.03.1994 and 10:42\r\n"
                                             "Name: \t\tFrog oocyte 7\r\n"
                                             "Operator: \tOperator K.\r\n"
                                             "Ringer solution, 20 \xB0"
                                             "C\r\n"
                                             "\r\n"
                                             "relaxation after current step\r\n"
                                             "\r\n\r\n"
                                             "end\r\n"
                                             "Current:\t\t1 nA\r\n"
                                             "Period: \t\t10.0 ms");
}

TEST(ExperimentFile, ThreeSampleFileOf803Bytes) {
    const auto bytes = ReadBytes(VectorPath("tiny3.cpt"));
    // Each stored sample adds 14 bytes to the header-only size: 761 + 3 * 14 = 803.
    ASSERT_EQ(bytes.size(), 803u);
    // The header item follows the list head and three samples, at 8 + 3 * 14 = 50. Its body starts
    // after the type word, at 52, which is where the last check of this test decodes it from.
    EXPECT_EQ(bytes::ReadI16(bytes.data() + 50), ExperimentHeaderType);
    ExperimentData data;
    ASSERT_EQ(DecodeExperimentFile(bytes, data), ReadResult::Ok);
    ASSERT_EQ(data.Samples.size(), 3u);
    EXPECT_EQ(data.Samples[0].Time, Real());
    EXPECT_EQ(data.Samples[1].Time, Real::Make(0.01L));
    // A stored sample holds its type word, then six bytes of time and six of potential. The first
    // potential is therefore at 8 + 2 + 6 = 16, and the third lies two samples, or 28 bytes,
    // further on.
    EXPECT_EQ(data.Samples[2].Potential, Real::FromBytes(bytes.data() + 16 + 28));
    for (const Sample& s : data.Samples) {
        // The 14 stored bytes have no room for a conductance, so it must come out of decoding as
        // zero.
        EXPECT_EQ(s.Conductance, Real());
        EXPECT_LT(s.Potential, 0);
    }
    EXPECT_EQ(data.Header, ExperimentHeader::Decode(bytes.data() + 52));
}

// Our encoder writes what the recordings hold, and decoding keeps every sample's bytes.
TEST(ExperimentFile, RecordingsRoundTrip) {
    for (const std::string& name : VectorNames()) {
        SCOPED_TRACE(name);
        const auto bytes = ReadBytes(VectorPath(name + ".cpt"));
        ExperimentData data;
        ASSERT_EQ(DecodeExperimentFile(bytes, data), ReadResult::Ok);
        EXPECT_EQ(bytes.size(), ExperimentFileSize(data.Samples.size()));
        // Comparing whole images also covers the header, including whatever its fixed-width fields
        // hold after their terminators.
        EXPECT_EQ(EncodeExperimentFile(data.Samples, data.Header), bytes);
    }
}

TEST(ExperimentFile, LargestListAndTrailingBytes) {
    auto bytes = EncodeExperimentFile(TestSamples(MaxSamples), TestHeader());
    // 761 + 14 * 16379 = 230067. The header takes one of the 16380 places in a list, which leaves
    // 16379 for samples.
    ASSERT_EQ(bytes.size(), 230067u);
    bytes.resize(bytes.size() + 100000, 0xEE); // not read
    ExperimentData data;
    ASSERT_EQ(DecodeExperimentFile(bytes, data), ReadResult::Ok);
    EXPECT_EQ(data.Samples.size(), static_cast<std::size_t>(MaxSamples));
    EXPECT_EQ(data.Samples.back().Time, TestSamples(MaxSamples).back().Time);

    TempDir dir;
    // The image goes to disk with its 100000 extra bytes, so the path that reads from a file has
    // to accept trailing data as well.
    WriteBytes(dir / "big.cpt", bytes);
    ExperimentData fromFile;
    ASSERT_EQ(ReadExperimentData(dir / "big.cpt", fromFile), ReadResult::Ok);
    EXPECT_EQ(fromFile.Samples.size(), static_cast<std::size_t>(MaxSamples));
}

TEST(ExperimentFile, MalformedAndForeignFiles) {
    // Takes the image by value and returns the patched copy, so one base image can serve many
    // cases without their changes adding up.
    const auto set = [](std::vector<std::uint8_t> b, std::size_t at, std::int16_t value) {
        bytes::WriteI16(b.data() + at, value);
        return b;
    };
    // The offsets patched below follow from this layout: type word at 0, item count at 2, samples
    // at 8 and 22, header item at 36. The count includes the header, so it is 3 here and a count
    // of 4 asks for an item that does not exist.
    const auto valid = EncodeExperimentFile(TestSamples(2), TestHeader()); // 789 bytes
    const auto with = [&](std::size_t at, std::int16_t value) { return set(valid, at, value); };
    // The largest list, and its samples alone: every item the scan meets is a sample until the
    // image ends. A count of 0 must be refused before the scan, whose sample count would wrap.
    const auto largest = EncodeExperimentFile(TestSamples(MaxSamples), TestHeader());
    const auto largestSamples = std::vector<std::uint8_t>(
        largest.begin(), largest.begin() + ListHeadSize + StoredSampleSize * MaxSamples);
    // One sample more than a list may hold, with its header in place.
    auto overfull = largest;
    // Copied out first, because a vector must not be given iterators into itself as the range to
    // insert.
    const std::vector<std::uint8_t> item(largest.begin() + ListHeadSize,
                                         largest.begin() + ListHeadSize + StoredSampleSize);
    // Makes 16380 samples and a header, 16381 items in all. The patched count then agrees with the
    // contents, so the limit is the only reason to refuse the file.
    overfull.insert(overfull.begin() + ListHeadSize, item.begin(), item.end());
    auto truncated = valid;
    // One byte short of the 789, so only the end of the header is missing.
    truncated.resize(788);
    // The first stored sample with its type word, but no list head before it.
    auto sampleAlone = std::vector<std::uint8_t>(valid.begin() + 8, valid.begin() + 22);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        ReadResult expected;
    } cases[] = {
        {"empty", {}, ReadResult::NoList},
        {"absent object", with(0, 0), ReadResult::NoList},
        {"unknown type", with(0, 51), ReadResult::NoList},
        {"one byte", {0x32}, ReadResult::Malformed},
        {"begins with a sample", sampleAlone, ReadResult::Malformed},
        {"begins with a header", with(0, ExperimentHeaderType), ReadResult::Malformed},
        {"count 0", with(2, 0), ReadResult::Malformed},
        {"count negative", with(2, -3), ReadResult::Malformed},
        {"count 0 in the largest list", set(largest, 2, 0), ReadResult::Malformed},
        {"count 0 over samples alone", set(largestSamples, 2, 0), ReadResult::Malformed},
        {"count above 16380", set(overfull, 2, MaxListItems + 1), ReadResult::Malformed},
        {"count beyond the items", with(2, 4), ReadResult::Malformed},
        {"absent item", with(8, 0), ReadResult::Malformed},
        {"unknown item", with(22, 700), ReadResult::Malformed},
        {"header before the last place", with(8, ExperimentHeaderType), ReadResult::Malformed},
        {"sample last", with(36, StoredSampleType), ReadResult::Malformed},
        {"header cut short", truncated, ReadResult::Malformed},
        {"odd capacity and growth", with(4, -7), ReadResult::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExperimentData data;
        // Five samples and a marked text stand for earlier contents. A failed decode must leave
        // the caller's data as it was, even when the fault is only found at the last item.
        data.Samples.resize(5);
        data.Header.CurrentText.Set("kept");
        EXPECT_EQ(DecodeExperimentFile(c.bytes, data), c.expected);
        if (c.expected != ReadResult::Ok) {
            EXPECT_EQ(data.Samples.size(), 5u);
            EXPECT_EQ(data.Header.CurrentText, "kept");
        }
    }
}

TEST(ExperimentFile, HeaderTextWithoutTerminatorKeepsItsWidthLessOne) {
    auto bytes = EncodeExperimentFile({}, TestHeader());
    // With no samples the header item follows the list head, so its body starts at 10. The time
    // maximum is the second 21-byte text, and filling all 21 bytes leaves no terminator; the
    // decoder must stop at 20 characters and not run on into the next field.
    std::fill_n(bytes.begin() + 10 + 21, 21, 'x');           // time maximum
    // The ten header lines of 64 bytes start at 111 in the body, and the last one ends exactly at
    // its 751st byte. A read past its width would leave the image.
    std::fill_n(bytes.begin() + 10 + 111 + 64 * 9, 64, 'y'); // last header line
    ExperimentData data;
    ASSERT_EQ(DecodeExperimentFile(bytes, data), ReadResult::Ok);
    EXPECT_EQ(data.Header.TimeRangeText.Max, std::string(20, 'x'));
    EXPECT_EQ(data.Header.HeaderLines[9], std::string(63, 'y'));
}

// A line break inside a header text of the file would start a line of its own in the
// description and the report, out of its place: it is shown as a space.
TEST(ExperimentFile, LineBreaksInsideHeaderTextsAreShownAsSpaces) {
    ExperimentHeader h = TestHeader();
    h.HeaderLines[2].Set("Frog\roocyte");
    h.HeaderLines[3].Set("A.\nB.");
    // CR and LF are replaced one by one, not as a pair, so each end of this line gets two spaces.
    h.HeaderLines[4].Set("\r\nRinger\r\n");
    h.HeaderLines[9].Set("end\r");
    h.CurrentText.Set("2\nnA");
    EXPECT_EQ(BuildDescription(h), "Date and time: \t01.02.1995 and \r\n"
                                   "Name: \t\tFrog oocyte\r\n"
                                   "Operator: \tA. B.\r\n"
                                   "  Ringer  \r\n"
                                   "\r\n\r\n\r\n\r\n"
                                   "end \r\n"
                                   "Current:\t\t2 nA\r\n"
                                   "Period: \t\t10.0 ms");
}

TEST(ExperimentFile, PeriodLineOfTheDescription) {
    const struct {
        long double seconds;
        const char* line;
    } cases[] = {
        {0.01L, "Period: \t\t10.0 ms"},
        {0.0025L, "Period: \t\t2.5 ms"},
        {0, "Period: \t\t0.0 ms"},
        {-0.00004L, "Period: \t\t-0.0 ms"},
    };
    // Seconds are shown as milliseconds with one decimal: 0.0025 gives 2.5. A tiny negative
    // period, -0.04 ms, rounds to zero but keeps its sign.
    for (const auto& c : cases) {
        ExperimentHeader h = TestHeader();
        h.SamplingPeriod = Real::Make(c.seconds);
        const std::string text = BuildDescription(h);
        // The period is the last line and has no line break after it, so the text behind the last
        // break is the whole line.
        EXPECT_EQ(text.substr(text.rfind("\r\n") + 2), c.line) << double(c.seconds);
    }
    // A period whose text would be longer is cut to its first 20 characters.
    ExperimentHeader h = TestHeader();
    h.SamplingPeriod = Real::Make(1e30L);
    const std::string text = BuildDescription(h);
    const std::string last = text.substr(text.rfind("\r\n") + 2);
    // 1e30 s is 1e33 ms, far more than 20 digits before the decimal point. The added 3 is for "
    // ms", which is still appended in full after the cut.
    EXPECT_EQ(last.size(), std::string("Period: \t\t").size() + 20 + 3) << last;
    EXPECT_EQ(last.find('.'), std::string::npos); // the cut falls among the whole digits
}

// Opening a file: the Document takes the file's samples and header, or keeps everything but
// the emptied samples when the file yields no list.
class OpenFile : public ::testing::Test {
protected:
    // Gives the Document the state of an earlier opened file, so the tests can tell what a read
    // replaced from what it left alone. The header and the axis ranges keep their initial values.
    OpenFile() {
        doc.FileTitle.Set("old.cpt");
        doc.TitleText.Set("Korvelin - [old.cpt]");
        doc.Samples = TestSamples(4);
        doc.DescriptionText.Set("old description");
    }
    // Expects the state after a failed read: samples gone and the export name pending, but header,
    // title, description and time axis as before. The caller passes the header it saved before the
    // read.
    void ExpectUnchangedButEmptied(const ExperimentHeader& header) {
        EXPECT_TRUE(doc.Samples.empty());
        EXPECT_TRUE(doc.ExportNamePending);
        EXPECT_EQ(doc.Header, header);
        EXPECT_EQ(doc.TitleText, "Korvelin - [old.cpt]");
        EXPECT_EQ(doc.DescriptionText, "old description");
        EXPECT_EQ(doc.TimeRange.Max, Real::Make(100));
    }
    TempDir dir;
    Document doc;
};

TEST_F(OpenFile, ValidFileReplacesSamplesHeaderTitleRangesAndDescription) {
    ExperimentHeader header = TestHeader();
    // A range with equal ends cannot span an axis, so the numeric potential range must stay as it
    // was, while the header and its range text are still taken from the file.
    header.PotentialRangeText = {FixedText<21>("5"), FixedText<21>("5 V")}; // equal ends
    WriteBytes(dir / "new.cpt", EncodeExperimentFile(TestSamples(3), header));
    // Set before the read, since the window title is expected to show this name afterwards.
    doc.FileTitle.Set("new.cpt");
    const AxisRange potentialBefore = doc.PotentialRange;

    ASSERT_EQ(ReadExperimentFile(doc, dir / "new.cpt"), ReadResult::Ok);
    ASSERT_EQ(doc.Samples.size(), 3u);
    EXPECT_EQ(doc.Samples[2].Time, Real::Make(11));
    EXPECT_EQ(doc.Header, header);
    EXPECT_EQ(doc.TitleText, "Korvelin - [new.cpt]");
    EXPECT_EQ(doc.TimeRange.Min, Real::Make(10));
    EXPECT_EQ(doc.TimeRange.Max, Real::Make(20));
    EXPECT_EQ(doc.PotentialRange.Min, potentialBefore.Min);
    EXPECT_EQ(doc.PotentialRange.Max, potentialBefore.Max);
    EXPECT_EQ(doc.PotentialRangeText().Max, "5 V");
    EXPECT_EQ(doc.DescriptionText, BuildDescription(header));
    EXPECT_TRUE(doc.ExportNamePending);
}

TEST_F(OpenFile, UnreadableFileEmptiesThePlotOnlyAndSaysWhy) {
    const ExperimentHeader header = doc.Header;
    std::string reason;
    EXPECT_EQ(ReadExperimentFile(doc, dir / "removed.cpt", reason), ReadResult::Unreadable);
    // These are the system's own texts for a missing path and, below, for a directory, so they
    // depend on the platform's wording.
    EXPECT_EQ(reason, "No such file or directory");
    ExpectUnchangedButEmptied(header);
    EXPECT_EQ(ReadExperimentFile(doc, dir.path(), reason), ReadResult::Unreadable);
    EXPECT_EQ(reason, "Is a directory");
    ExpectUnchangedButEmptied(header);
}

TEST(ExperimentFile, MessagesNameTheFile) {
    EXPECT_EQ(CannotOpenFileMessage("gone.cpt"), "Cannot open gone.cpt:");
    EXPECT_EQ(MalformedFileMessage("data.csv"), "data.csv is not a valid experiment data file.");
}

TEST_F(OpenFile, TruncatedAtEveryLength) {
    const auto bytes = ReadBytes(VectorPath("tiny3.cpt"));
    const ExperimentHeader header = doc.Header;
    // Cuts between items must fail too. At 50 bytes all three samples are complete, but the count
    // still promises a header. Only the empty file counts as having no list.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        WriteBytes(dir / "cut.cpt", std::vector<std::uint8_t>(
                                        bytes.begin(), bytes.begin() + static_cast<long>(length)));
        // Refilled on each pass, because the previous read emptied the list and the check for
        // emptiness would otherwise prove nothing.
        doc.Samples = TestSamples(2);
        const ReadResult r = ReadExperimentFile(doc, dir / "cut.cpt");
        EXPECT_EQ(r, length == 0 ? ReadResult::NoList : ReadResult::Malformed) << length;
        ExpectUnchangedButEmptied(header);
    }
}

} // namespace
} // namespace korvelin
