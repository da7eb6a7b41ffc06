// korvelin-batch --shard and --merge: the parts of any split merge into the table of one run
// byte for byte, which --recompute finds identical; every kind of wrong part is refused by
// name, and nothing is written then.
#include <gtest/gtest.h>

#include <functional>

#include "batch_process.h"
#include "results/table_text.h"
#include "run/provenance.h"
#include "run/table_shards.h"

namespace korvelin::batch_test {
namespace {

using Arguments = std::vector<std::string>;

// rec/ with every vector's recording and two ABF files of several sweeps each.
fs::path ShardArchive() {
    const fs::path folder = FreshDirectory();
    fs::create_directories(folder / "rec" / "abf");
    CopyVectorRecordings(folder / "rec");
    for (const char* abf : {"17o05027_ic_ramp.abf", "2018_12_09_pCLAMP11_0001.abf"}) {
        fs::copy_file(fs::path(KORVELIN_ABF_FIXTURES) / abf, folder / "rec" / "abf" / abf);
    }
    return folder;
}

const Arguments RunOptions = {"--current", "-50 pA",    "--sweep", "all", "--evaluate",
                              "150",       "--average", "200",     "400"};

ToolRun Table(const fs::path& folder, const std::string& table, const Arguments& extra = {},
              const std::string& recordings = "rec") {
    Arguments arguments = RunOptions;
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.insert(arguments.end(), {"--quiet", "--table", table, recordings});
    return RunTool(arguments, folder);
}

// The parts of a split into `parts`, named PREFIX1.EXT ...
std::vector<std::string> Parts(const fs::path& folder, const std::string& prefix, int parts,
                               const std::string& extension = ".csv",
                               const std::string& recordings = "rec") {
    std::vector<std::string> names;
    for (int k = 1; k <= parts; ++k) {
        names.push_back(prefix + std::to_string(k) + extension);
        const ToolRun run =
            Table(folder, names.back(),
                  {"--shard", std::to_string(k) + "/" + std::to_string(parts)}, recordings);
        EXPECT_LE(run.Status, 1) << run.Err; // rows too short for sample 400 fail
    }
    return names;
}

ToolRun Merge(const fs::path& folder, const std::string& out,
              const std::vector<std::string>& parts) {
    Arguments arguments = {"--merge", out};
    arguments.insert(arguments.end(), parts.begin(), parts.end());
    return RunTool(arguments, folder);
}

TEST(BatchShards, PartsOfAnySplitMergeIntoTheUnsplitTableByteForByte) {
    const fs::path folder = ShardArchive();
    for (const std::string extension : {".csv", ".tsv"}) {
        const std::string whole = "whole" + extension;
        ASSERT_LE(Table(folder, whole).Status, 1);
        // One part, fewer parts than files, and more parts than recordings (empty parts).
        for (const int count : {1, 3, 20}) {
            const std::string prefix = "p" + std::to_string(count) + "-";
            std::vector<std::string> parts = Parts(folder, prefix, count, extension);
            std::reverse(parts.begin(), parts.end());
            const std::string merged = "m" + std::to_string(count) + extension;
            const ToolRun run = Merge(folder, merged, parts);
            ASSERT_EQ(run.Status, 0) << run.Err;
            EXPECT_EQ(ReadAll(folder / merged), ReadAll(folder / whole)) << count;
            // The same settings record beside it, and no part's note.
            EXPECT_EQ(FilesIn(folder / ("m" + std::to_string(count) + ".settings")),
                      FilesIn(folder / "whole.settings"));
            const ToolRun again = RunTool({"--recompute", merged}, folder);
            EXPECT_EQ(again.Status, 0) << again.Out;
            EXPECT_NE(again.Out.find("identical"), std::string::npos);
            EXPECT_EQ(again.Out.find("differ"), std::string::npos) << again.Out;
        }
    }
    // An ABF file's sweeps are all in one part, even where the parts are more than the files.
    for (const std::string abf : {"17o05027_ic_ramp.abf", "2018_12_09_pCLAMP11_0001.abf"}) {
        int holding = 0;
        for (int k = 1; k <= 20; ++k) {
            holding += ReadAll(folder / ("p20-" + std::to_string(k) + ".csv")).find(abf) !=
                       std::string::npos;
        }
        EXPECT_EQ(holding, 1) << abf;
    }
    // The options column does not name --shard: a row's result does not depend on it.
    EXPECT_EQ(ReadAll(folder / "p3-2.csv").find("--shard"), std::string::npos);
}

// A part's table changed as `table` says, with its note made to agree with it, and the note
// as `note` says: what a part of another version or run would hold.
void Rewrite(const fs::path& part, const std::function<void(std::string&)>& table,
             const std::function<void(PartNote&)>& note) {
    std::string bytes = ReadAll(part);
    table(bytes);
    WriteAll(part, bytes);
    const fs::path notePath = fs::path(part).replace_extension(".settings") / PartNoteName;
    PartNote read;
    ASSERT_TRUE(ReadPartNote(ReadAll(notePath), read));
    read.Table = Sha256Hex(bytes);
    note(read);
    WriteAll(notePath, PartNoteText(read));
}

TEST(BatchShards, WrongPartsAreRefusedByNameAndNothingIsWritten) {
    const fs::path folder = ShardArchive();
    const std::vector<std::string> three = Parts(folder, "a", 3);
    const std::vector<std::string> four = Parts(folder, "b", 4);
    fs::create_directory(folder / "some");
    fs::copy_file(folder / "rec" / "constant_reference.cpt", folder / "some" / "x.cpt");
    const std::vector<std::string> other = Parts(folder, "c", 3, ".csv", "some");
    ASSERT_LE(Table(folder, "whole.csv").Status, 1);
    // Copies of part 2 of three, each made wrong in one way.
    const auto wrong = [&](const std::string& name, const std::function<void(std::string&)>& table,
                           const std::function<void(PartNote&)>& note) {
        fs::copy_file(folder / "a2.csv", folder / name);
        fs::copy(folder / "a2.settings", folder / fs::path(name).replace_extension(".settings"));
        Rewrite(folder / name, table, note);
        return name;
    };
    const auto same = [](auto&) {};
    const std::string firstRow =
        ReadAll(folder / "a1.csv").substr(ResultTableHeader(TableFormat::Csv).size());
    const std::string header = wrong(
        "header.csv", [](std::string& t) { t.replace(0, 4, "name"); }, same);
    const std::string version = wrong("version.csv", same, [](PartNote& n) { n.Version = "0.9"; });
    const std::string settings =
        wrong("settings.csv", same, [](PartNote& n) { n.Settings = std::string(64, '0'); });
    const std::string twice = wrong(
        "twice.csv", [&](std::string& t) { t += firstRow.substr(0, firstRow.find('\n') + 1); },
        same);
    fs::copy_file(folder / "a3.csv", folder / "edited.csv");
    fs::copy(folder / "a3.settings", folder / "edited.settings");
    WriteAll(folder / "edited.csv", ReadAll(folder / "edited.csv") + "\r\n");
    fs::copy_file(folder / "a1.csv", folder / "a1.tsv");
    fs::copy(folder / "a1.settings", folder / "a1.settings-copy");

    const struct {
        std::vector<std::string> Parts;
        int Status;
        std::string Cause;
    } cases[] = {
        {{"a1.csv", "a3.csv"}, 2, "Part 2 of 3 is missing (2 of 3 parts given)"},
        {{"a1.csv", "a2.csv", "a2.csv", "a3.csv"}, 2, "a2.csv and a2.csv are both part 2 of 3"},
        {{"a1.csv", "b2.csv", "a3.csv"},
         2,
         "b2.csv is part 2 of 4 of another split than a1.csv (part 1 of 3)"},
        {{"a1.csv", "c2.csv", "a3.csv"}, 2, "c2.csv is part 2 of 3 of another split than a1.csv"},
        {{"a1.csv", header, "a3.csv"}, 2, "The header of header.csv differs from that of a1.csv"},
        {{"a1.csv", version, "a3.csv"}, 2, "version.csv was made by Korvelin 0.9"},
        {{"a1.csv", settings, "a3.csv"}, 2, "settings.csv starts from other settings than a1.csv"},
        {{"a1.csv", twice, "a3.csv"}, 2, "is in both a1.csv and twice.csv"},
        {{"a1.csv", "a2.csv", "edited.csv"},
         2,
         "edited.csv has changed since it was written as part 3 of 3"},
        {{"whole.csv"},
         2,
         "whole.csv is no part of a split (made with --shard): whole.settings/part.txt is not "
         "there"},
        {{"a1.tsv", "a2.csv", "a3.csv"}, 2, "a1.tsv is a TSV table; the merged table is to be CSV"},
        {{"a1.csv", "a2.csv", "missing.csv"}, 1, "Cannot read missing.csv"},
        {{"a1.csv", "a2.csv", "a3.csv", "out.csv"}, 2, "out.csv is one of the parts"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Merge(folder, "out.csv", c.Parts);
        EXPECT_EQ(run.Status, c.Status) << c.Cause << "\n" << run.Err;
        EXPECT_NE(run.Err.find(c.Cause), std::string::npos) << run.Err;
        EXPECT_FALSE(fs::exists(folder / "out.csv")) << c.Cause;
        EXPECT_FALSE(fs::exists(folder / "out.settings")) << c.Cause;
    }
    // The settings record a part's rows start from must be there to go with the merge.
    fs::remove_all(folder / "a1.settings");
    fs::create_directory(folder / "a1.settings");
    fs::copy_file(folder / "a1.settings-copy" / PartNoteName,
                  folder / "a1.settings" / PartNoteName);
    const ToolRun lost = Merge(folder, "out.csv", three);
    EXPECT_EQ(lost.Status, 1);
    EXPECT_NE(lost.Err.find("The settings record of the rows of a1.csv is missing"),
              std::string::npos)
        << lost.Err;
    EXPECT_FALSE(fs::exists(folder / "out.csv"));
}

// A part's note is a name the program chooses: a link planted there is replaced, not followed.
TEST(BatchShards, APartsNoteIsNeverWrittenThroughALink) {
    const fs::path folder = ShardArchive();
    fs::create_directory(folder / "p.settings");
    WriteAll(folder / "victim.txt", "keep");
    fs::create_symlink(folder / "victim.txt", folder / "p.settings" / PartNoteName);
    ASSERT_LE(Table(folder, "p.csv", {"--shard", "1/1"}).Status, 1);
    EXPECT_EQ(ReadAll(folder / "victim.txt"), "keep");
    EXPECT_FALSE(fs::is_symlink(folder / "p.settings" / PartNoteName));
    PartNote note;
    EXPECT_TRUE(ReadPartNote(ReadAll(folder / "p.settings" / PartNoteName), note));
    // A link at the note's name in a part is not read through either.
    fs::remove(folder / "p.settings" / PartNoteName);
    fs::create_symlink(folder / "victim.txt", folder / "p.settings" / PartNoteName);
    const ToolRun run = Merge(folder, "m.csv", {"p.csv"});
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("symbolic link"), std::string::npos) << run.Err;
}

} // namespace
} // namespace korvelin::batch_test
