// Provenance: SHA-256 against published values and sha256sum's view of a file, and the
// options line a POSIX shell reads back into the same words.
#include <gtest/gtest.h>

#include <filesystem>

#include "run/options_text.h"
#include "run/provenance.h"
#include "support/kit.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

TEST(Sha256, GivesThePublishedDigestsAndThatOfAWholeFile) {
    EXPECT_EQ(Sha256Hex(std::string_view()),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex(std::string_view("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // Longer than one block of the file reader, so that the blocks are joined.
    const testing::TempDir dir;
    const fs::path file = dir / "blocks.bin";
    // Longer than 65536 bytes, so a hash that restarted or stopped at such a block would not match
    // the one taken in memory.
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The term i * 7 alone repeats every 256 bytes, which would make aligned blocks equal and
        // hide a swapped or repeated one. Adding i / 251 shifts the pattern: byte 0 is 0, byte 256
        // is 1793, stored as 1.
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    }
    testing::WriteAll(file, bytes);
    std::string hex;
    std::string error;
    ASSERT_TRUE(FileSha256(file, hex, error)) << error;
    EXPECT_EQ(hex, Sha256Hex(bytes));
    fs::remove(file);

    // A marker for the two failing calls below: a failure must leave the caller's hash as it was.
    hex = "kept";
    EXPECT_FALSE(FileSha256(file, hex, error));
    // This and the next message are the system's own texts for ENOENT and EISDIR, so they depend
    // on the platform's wording.
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(FileSha256(dir.path(), hex, error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_EQ(hex, "kept");
}

// What /bin/sh makes of `line`: its words, one per line.
std::string ShellWordsOf(const std::string& line) {
    // The line is appended unquoted, so the shell splits it and removes its quotes. printf repeats
    // its format for each argument, hence an empty word still gives an empty line.
    return testing::RunProcess("/bin/sh", {"-c", "printf '%s\\n' " + line}, ".").Out;
}

TEST(OptionsText, QuotesEachValueSoThatAShellAndTheReaderGetItBack) {
    struct Case {
        std::string Text;
        std::string Quoted;
    };
    // Nothing can be escaped within single quotes, so a quote in the value closes them, stands as
    // \' and opens them again: it's becomes 'it'\''s'.
    const std::vector<Case> cases = {
        {"51", "51"},
        {"-1", "-1"},
        {"1.5e-3", "1.5e-3"},
        {"", "''"},
        {"10 G", "'10 G'"},
        {"it's", "'it'\\''s'"},
        {"\"2\"", "'\"2\"'"},
        {"$HOME `x` \\n *", "'$HOME `x` \\n *'"},
        {"100 \xC2\xB5S", "'100 \xC2\xB5S'"}, // UTF-8 passes untouched
        {"a\tb\nc", "'a\tb\nc'"},
        {"$x", "'$x'"}, // else a shell expands it
        {"1$", "'1$'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShellQuoted(c.Text), c.Quoted) << c.Text;
        EXPECT_EQ(ShellWordsOf(ShellQuoted(c.Text)), c.Text + "\n") << c.Text;

        RunOptions options;
        options.Resistance = c.Text;
        // The value also goes second in a pair, where a wrongly split word would shift the count
        // of values.
        options.Average = TextPair{"1", c.Text};
        const std::string line = OptionsText(options);
        EXPECT_EQ(ShellWordsOf(line),
                  "--resistance\n" + c.Text + "\n--average\n1\n" + c.Text + "\n");
        RunOptions read;
        std::string error;
        ASSERT_TRUE(ReadOptionsText(line, read, error)) << line << ": " << error;
        EXPECT_EQ(read.Resistance, c.Text);
        EXPECT_EQ(read.Average, options.Average);
    }
}

TEST(OptionsText, ComesInTheOrderTheRunAppliesAndLeavesOutOutputsAndSettings) {
    RunOptions options;
    options.Average = TextPair{"1400", "2900"};
    options.Evaluate = "1150";
    options.ReferencePoints = "51";
    options.Export = "out.txt";
    options.Plot = "p.png";
    options.SettingsFile = "my.ini";
    options.DataFile = "a.cpt";
    EXPECT_EQ(OptionsText(options), "--reference-points 51 --evaluate 1150 --average 1400 2900");
    EXPECT_EQ(OptionsText(RunOptions{}), "");

    // What is read of an ABF recording comes first, the sweep counted from 1, then the
    // current that replaces the recording's.
    options.DataFile = "cell.ABF";
    // Held from 0 but written from 1: 2 becomes "--sweep 3" below and is read back as 2.
    options.Sweep = 2;
    options.Every = 3;
    options.Channel = "IN 0";
    options.Current = "-50 pA";
    const std::string abf = OptionsText(options);
    EXPECT_EQ(abf, "--channel 'IN 0' --sweep 3 --every 3 --current '-50 pA' --reference-points 51 "
                   "--evaluate 1150 --average 1400 2900");
    RunOptions read;
    std::string error;
    ASSERT_TRUE(ReadOptionsText(abf, read, error)) << error;
    EXPECT_EQ(read.Current, "-50 pA");
    EXPECT_EQ(read.Channel, "IN 0");
    EXPECT_EQ(read.Sweep, 2u);
    EXPECT_EQ(read.Every, 3);
    // Counted from 1, the text has no number for a sweep before the first, so 0 is refused.
    EXPECT_FALSE(ReadOptionsText("--sweep 0", read, error));
    EXPECT_EQ(error, "the option --sweep needs a whole number of 1 or more, not 0");
}

TEST(OptionsText, ReadsWhatAShellWouldAndRefusesTheRest) {
    struct Case {
        std::string Line;
        std::optional<std::string> Resistance; // empty: refused
        std::string Error;
    };
    // Inside double quotes a backslash escapes only some characters: "a\"b\$\x" loses those before
    // the quote and the dollar but keeps the one before x, giving a"b$\x. Adjacent quoted pieces
    // join into one word.
    const std::vector<Case> cases = {
        {"--resistance \"1 G\"", "1 G", ""},
        {"--resistance 1\\ G", "1 G", ""},
        {"  --resistance\t'1'\" G\"  ", "1 G", ""},
        {"--resistance \"a\\\"b\\$\\x\"", "a\"b$\\x", ""},
        {"--resistance \"a\\\\b\"", "a\\b", ""}, // "a\\b": one backslash
        {"--resistance 'a\\\\b'", "a\\\\b", ""},
        {"--resistance '1 G", std::nullopt, "a single quote is not closed"},
        {"--resistance \"1 G", std::nullopt, "a double quote is not closed"},
        {"--resistance", std::nullopt, "the option --resistance needs a value"},
        {"--average 1", std::nullopt, "the option --average needs two values"},
        {"--export x.txt", std::nullopt, "unknown option --export"},
        {"--resistance 1 --resistance 2", std::nullopt, "the option --resistance is given twice"},
    };
    for (const Case& c : cases) {
        RunOptions options;
        // The text never carries a data file, so reading must leave this one alone, whether it
        // succeeds or not.
        options.DataFile = "kept.cpt";
        std::string error;
        EXPECT_EQ(ReadOptionsText(c.Line, options, error), c.Resistance.has_value()) << c.Line;
        // For a refused line this expects no value, even where --resistance is given twice and its
        // first value was well formed.
        EXPECT_EQ(options.Resistance, c.Resistance) << c.Line;
        EXPECT_EQ(error, c.Error) << c.Line;
        EXPECT_EQ(options.DataFile, "kept.cpt");
        // Refused lines are not put to the shell: an unclosed quote is a syntax error there, while
        // an unknown or repeated option is just more words.
        if (c.Resistance) { // the words a shell reads
            EXPECT_EQ(ShellWordsOf(c.Line), "--resistance\n" + *c.Resistance + "\n") << c.Line;
        }
    }
}

TEST(KorvelinVersion, IsTheProjectVersionAndARevision) {
    const std::string_view version = KorvelinVersion();
    const std::size_t space = version.find(' ');
    // Must stop the test here: npos + 1 wraps to 0, and the whole version would then be taken for
    // the revision.
    ASSERT_NE(space, std::string_view::npos) << version;
    ASSERT_GT(space, 0u) << version;
    const std::string_view revision = version.substr(space + 1);
    // Both length and digits count: "abc123-dirty" has 12 characters but fails on its dash.
    EXPECT_TRUE(revision == "unknown" ||
                (revision.size() == 12 &&
                 revision.find_first_not_of("0123456789abcdef") == std::string_view::npos))
        << version;
}

} // namespace
} // namespace korvelin
