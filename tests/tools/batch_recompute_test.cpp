// korvelin-batch --recompute: a fresh table comes out identical, from any folder it is moved
// to with its recordings; a changed recording, a hand-edited cell and a lost settings record
// are each named; and the settings hash is the record's, wherever the record came from.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>

#include <sys/stat.h>

#include "batch_process.h"
#include "results/table_text.h"
#include "run/provenance.h"

namespace korvelin::batch_test {
namespace {

using Arguments = std::vector<std::string>;

// A folder holding rec/ with the example recording and every vector's recording.
fs::path ArchiveFolder() {
    const fs::path folder = FreshDirectory();
    fs::create_directories(folder / "rec" / "vectors");
    fs::copy_file(fs::path(KORVELIN_EXAMPLES) / "relaxation.cpt",
                  folder / "rec" / "relaxation.cpt");
    CopyVectorRecordings(folder / "rec" / "vectors");
    return folder;
}

// Options with spaces, and values that refuse some recordings (too few samples): those rows
// hold their errors, which come out the same again.
const Arguments TableOptions = {"--resistance", "1 G", "--conductance-range", "0",   "100 nS",
                                "--evaluate",   "150", "--average",           "200", "400"};

ToolRun MakeTable(const fs::path& folder, const std::string& table) {
    Arguments arguments = TableOptions;
    arguments.insert(arguments.end(), {"--table", table, "rec"});
    // Runs inside the folder with the relative name "rec", so the table names its recordings as
    // rec/..., which is what lets table and recordings move together.
    return RunTool(arguments, folder);
}

TableCells Cells(const fs::path& table) {
    TableCells rows;
    std::string error;
    // The check does not stop the test: after a failed read the rows come back as they are, and
    // the at() calls of Column throw if there is no header.
    EXPECT_TRUE(ReadTableText(ReadAll(table), TableFormatFor(table), rows, error)) << error;
    return rows;
}

// Looks the name up in row 0, the header. A missing name is reported as a failure and gives an
// index past the header's end, so callers using at() stop there.
std::size_t Column(const TableCells& rows, std::string_view name) {
    const auto found = std::find(rows.at(0).begin(), rows.at(0).end(), name);
    EXPECT_NE(found, rows.at(0).end()) << name;
    return static_cast<std::size_t>(found - rows.at(0).begin());
}

// Sets `column` of the first row of a CSV table by hand.
void EditFirstRow(const fs::path& table, std::string_view column, const std::string& text) {
    TableCells rows = Cells(table);
    // Row 0 is the header, so row 1 is the first recording.
    rows.at(1).at(Column(rows, column)) = text;
    std::string bytes;
    // The whole table is written again through the tool's own row writer, so cells that were not
    // edited keep their text and the other rows should still compare as identical.
    for (const std::vector<std::string>& row : rows) {
        bytes += TableRow(TableFormat::Csv, row);
    }
    WriteAll(table, bytes);
}

TEST(BatchRecompute, AFreshTableOfTheExampleAndTheVectorsIsIdenticalWhereverItMoves) {
    const fs::path folder = ArchiveFolder();
    for (const std::string table : {"t.csv", "t.tsv"}) {
        const ToolRun made = MakeTable(folder, table);
        ASSERT_EQ(made.Status, 1) << made.Err; // the vectors too short for sample 400 fail
        const TableCells rows = Cells(folder / table);
        const std::size_t count = rows.size() - 1;
        ASSERT_GT(count, 10u);
        const std::size_t options = Column(rows, "options");
        EXPECT_EQ(
            rows[1][options],
            "--resistance '1 G' --conductance-range 0 '100 nS' --evaluate 150 --average 200 400");
        EXPECT_EQ(rows[0].back(), "current_source");
        EXPECT_EQ(rows[1][Column(rows, "korvelin_version")], KorvelinVersion());

        const ToolRun checked = RunTool({"--recompute", table}, folder);
        EXPECT_EQ(checked.Status, 0) << checked.Out << checked.Err;
        EXPECT_EQ(checked.Out,
                  std::to_string(count) + " rows: " + std::to_string(count) + " identical\n");
    }

    // Moved with its recordings and its settings, it is checked from anywhere.
    const fs::path moved = FreshDirectory() / "elsewhere";
    fs::create_directories(moved);
    for (const std::string name : {"t.csv", "t.settings", "rec"}) {
        fs::copy(folder / name, moved / name, fs::copy_options::recursive);
    }
    ToolRun checked = RunTool({"--recompute", (moved / "t.csv").string(), "-j", "3"}, folder);
    EXPECT_EQ(checked.Status, 0) << checked.Out << checked.Err;

    // A table moved away from its recordings finds them under --base.
    const fs::path tables = FreshDirectory();
    for (const std::string name : {"t.csv", "t.settings"}) {
        fs::copy(folder / name, tables / name, fs::copy_options::recursive);
    }
    checked = RunTool({"--recompute", "t.csv"}, tables);
    EXPECT_EQ(checked.Status, 1);
    EXPECT_EQ(checked.Out.rfind("row 1 (rec/relaxation.cpt): recording changed: "
                                "rec/relaxation.cpt: No such file or directory\n",
                                0),
              0u)
        << checked.Out;
    checked = RunTool({"--recompute", "t.csv", "--base", folder.string()}, tables);
    EXPECT_EQ(checked.Status, 0) << checked.Out << checked.Err;
}

// A folder with t.csv, a table of rec/a.cpt and rec/b.cpt.
fs::path TableOfTwo() {
    const fs::path folder = FreshDirectory();
    fs::create_directories(folder / "rec");
    fs::copy_file(fs::path(KORVELIN_EXAMPLES) / "relaxation.cpt", folder / "rec/a.cpt");
    fs::copy_file(Fixture("large_600.cpt"), folder / "rec/b.cpt");
    EXPECT_EQ(
        RunTool({"--evaluate", "150", "--average", "200", "400", "--table", "t.csv", "rec"}, folder)
            .Status,
        0);
    return folder;
}

// A recording named by an absolute path that is gone is gone: without --base it is not looked
// for beside the table, even where a file of its name lies there.
TEST(BatchRecompute, AMissingAbsoluteRecordingIsGoneWithoutBase) {
    const fs::path folder = FreshDirectory();
    const fs::path recording = fs::absolute(folder / "rec" / "r.cpt");
    fs::create_directories(recording.parent_path());
    fs::copy_file(fs::path(KORVELIN_EXAMPLES) / "relaxation.cpt", recording);
    const fs::path tables = folder / "tables";
    fs::create_directories(tables);
    ASSERT_EQ(RunTool({"--evaluate", "150", "--table", "t.csv", recording.string()}, tables).Status,
              0);
    fs::rename(recording, tables / "r.cpt");
    const ToolRun checked = RunTool({"--recompute", "t.csv"}, tables);
    EXPECT_EQ(checked.Status, 1) << checked.Out;
    EXPECT_EQ(checked.Out.rfind("row 1 (" + recording.string() + "): recording changed", 0), 0u)
        << checked.Out;
    EXPECT_NE(checked.Out.find("No such file or directory"), std::string::npos) << checked.Out;
}

TEST(BatchRecompute, NamesEachKindOfDifference) {
    struct Case {
        std::string Name;
        std::function<void(const fs::path& folder)> Change;
        std::string Line; // the first row that differs
        std::string Summary;
    };
    const std::vector<Case> cases = {
        {"a byte of a recording",
         [](const fs::path& folder) {
             std::string bytes = ReadAll(folder / "rec/a.cpt");
             bytes[100] = static_cast<char>(bytes[100] ^ 1);
             WriteAll(folder / "rec/a.cpt", bytes);
         },
         "row 1 (rec/a.cpt): recording changed\n", "2 rows: 1 identical, 1 differ"},
        {"a cell by hand",
         [](const fs::path& folder) {
             EditFirstRow(folder / "t.csv", "potential_mean_v", "-0.0261");
         },
         "row 1 (rec/a.cpt): cells differ: potential_mean_v is \"-0.0261\" in the table, \"-0.0",
         "2 rows: 1 identical, 1 differ"},
        {"the settings record",
         [](const fs::path& folder) { fs::remove_all(folder / "t.settings"); },
         "row 1 (rec/a.cpt): settings differ: t.settings/", "2 rows: 0 identical, 2 differ"},
        // A hash that would name a file outside the folder is not looked for.
        {"the settings hash",
         [](const fs::path& folder) {
             EditFirstRow(folder / "t.csv", "settings_sha256", "../../t");
         },
         "row 1 (rec/a.cpt): settings differ: \"../../t\" is not a SHA-256\n",
         "2 rows: 1 identical, 1 differ"},
        // An escaped NUL byte would cut the name where it stands.
        {"a file cell with an escaped NUL byte",
         [](const fs::path& folder) {
             EditFirstRow(folder / "t.csv", "file", "rec/a.cpt\\x00../b.cpt");
         },
         "row 1 (rec/a.cpt\\x00../b.cpt): its file cell names no file: it would hold a NUL "
         "byte\n",
         "2 rows: 1 identical, 1 differ"},
        // What the table holds cannot move the cursor or erase the line on a terminal.
        {"a cell with control characters",
         [](const fs::path& folder) {
             EditFirstRow(folder / "t.csv", "potential_mean_v",
                          "\x1B[2K\r\xC2\x9B"
                          "1 row");
         },
         "row 1 (rec/a.cpt): cells differ: potential_mean_v is \"\\x1B[2K\\x0D\\x9B1 row\" in "
         "the table",
         "2 rows: 1 identical, 1 differ"},
        {"a file cell with control characters",
         [](const fs::path& folder) {
             EditFirstRow(folder / "t.csv", "file", "rec/a.cpt\r\x1B[2K");
         },
         "row 1 (rec/a.cpt\\x0D\\x1B[2K): recording changed: rec/a.cpt\\x0D\\x1B[2K: No such "
         "file or directory\n",
         "2 rows: 1 identical, 1 differ"},
        // So is one of 64 characters that are not all hexadecimal digits.
        {"a hash of 64 characters with a path in it",
         [](const fs::path& folder) {
             EditFirstRow(folder / "t.csv", "settings_sha256", "../" + std::string(61, 'a'));
         },
         "row 1 (rec/a.cpt): settings differ: \"../" + std::string(61, 'a') +
             "\" is not a SHA-256\n",
         "2 rows: 1 identical, 1 differ"},
    };
    for (const Case& c : cases) {
        const fs::path folder = TableOfTwo();
        c.Change(folder);
        const ToolRun checked = RunTool({"--recompute", "t.csv"}, folder);
        EXPECT_EQ(checked.Status, 1) << c.Name;
        EXPECT_EQ(checked.Out.rfind(c.Line, 0), 0u) << c.Name << ": " << checked.Out;
        EXPECT_TRUE(checked.Out.ends_with("\n" + c.Summary + "\n"))
            << c.Name << ": " << checked.Out;
    }
}

// The table escapes names that are no UTF-8 or hold control characters or backslashes, and
// guards a leading "=" or "+" with "./"; each row still finds its recording, and a failed
// row's message naming it comes out the same.
TEST(BatchRecompute, RecordingsOfAnyNameAreFoundAgain) {
    const fs::path folder = FreshDirectory();
    fs::create_directories(folder / "d");
    Arguments names = {"d/M\xE4rz.cpt", "a\tb.cpt",      "back\\slash.cpt",
                       "=x\\x41.cpt",   "new\nline.cpt", "+\x1B[2K.cpt"};
    for (const std::string& name : names) {
        fs::copy_file(fs::path(KORVELIN_EXAMPLES) / "relaxation.cpt", folder / name);
    }
    // Named as it stands, so that its cell keeps this "./" and gets one of its own.
    names.push_back("./=no\\x5Crecording.cpt");
    WriteAll(folder / names.back(), "not a recording\n");
    for (const std::string table : {"t.csv", "t.tsv"}) {
        Arguments arguments = {"--evaluate", "150", "--average", "200", "400", "--table", table};
        arguments.insert(arguments.end(), names.begin(), names.end());
        const ToolRun made = RunTool(arguments, folder);
        ASSERT_EQ(made.Status, 1) << made.Err;
        const ToolRun checked = RunTool({"--recompute", table}, folder);
        EXPECT_EQ(checked.Status, 0) << checked.Out << checked.Err;
        EXPECT_EQ(checked.Out, "7 rows: 7 identical\n");
    }
}

// The name up to the NUL is the row's own recording, which would be checked in its stead.
TEST(BatchRecompute, AFileCellHoldingANulByteDiffers) {
    const fs::path folder = TableOfTwo();
    EditFirstRow(folder / "t.csv", "file", std::string("rec/a.cpt\0../../x.cpt", 22));
    const ToolRun checked = RunTool({"--recompute", "t.csv"}, folder);
    EXPECT_EQ(checked.Status, 1);
    EXPECT_NE(checked.Out.find("): its file cell names no file: it would hold a NUL byte\n"),
              std::string::npos)
        << checked.Out;
    EXPECT_TRUE(checked.Out.ends_with("\n2 rows: 1 identical, 1 differ\n")) << checked.Out;
}

// A table written when every text that began like a formula got an apostrophe holds the
// program's own texts so (the average text, the notes): they are the same texts.
TEST(BatchRecompute, OwnTextsWithTheApostropheOfEarlierTablesAreIdentical) {
    const fs::path folder = FreshDirectory();
    fs::create_directories(folder / "rec");
    fs::copy_file(fs::path(KORVELIN_EXAMPLES) / "relaxation.cpt", folder / "rec/a.cpt");
    ASSERT_EQ(RunTool({"--average", "200", "400", "--table", "t.csv", "rec"}, folder).Status, 0);
    const TableCells rows = Cells(folder / "t.csv");
    for (const std::string_view column : {"average_text", "message", "potential_mean_v"}) {
        ASSERT_EQ(rows.at(1).at(Column(rows, column)).front(), '-') << column;
    }
    for (const std::string_view column : {"average_text", "message"}) {
        EditFirstRow(folder / "t.csv", column, "'" + rows[1][Column(rows, column)]);
    }
    ToolRun checked = RunTool({"--recompute", "t.csv"}, folder);
    EXPECT_EQ(checked.Status, 0) << checked.Out;
    // No table ever wrote a number so.
    EditFirstRow(folder / "t.csv", "potential_mean_v",
                 "'" + rows[1][Column(rows, "potential_mean_v")]);
    checked = RunTool({"--recompute", "t.csv"}, folder);
    EXPECT_EQ(checked.Status, 1);
    EXPECT_NE(checked.Out.find("cells differ: potential_mean_v is \"'-"), std::string::npos)
        << checked.Out;
}

TEST(BatchRecompute, EachSweepOfAnAbfRecordingComesOutIdenticalFromItsOwnOptions) {
    const fs::path folder = FreshDirectory();
    fs::create_directories(folder / "rec");
    fs::copy_file(fs::path(KORVELIN_FIXTURES) / "abf" / "171116sh_0016.abf",
                  folder / "rec" / "cell.abf");
    fs::copy_file(fs::path(KORVELIN_EXAMPLES) / "relaxation.cpt", folder / "rec" / "r.cpt");
    const ToolRun made = RunTool({"--sweep", "all", "--every", "2", "--current", "-50 pA",
                                  "--evaluate", "150", "--table", "t.csv", "rec"},
                                 folder);
    ASSERT_EQ(made.Status, 0) << made.Err;
    const TableCells rows = Cells(folder / "t.csv");
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[2][Column(rows, "options")],
              "--sweep 2 --every 2 --current '-50 pA' --evaluate 150");
    EXPECT_EQ(rows.back()[Column(rows, "options")], "--current '-50 pA' --evaluate 150");
    EXPECT_EQ(rows[1][Column(rows, "recording_sha256")], rows[2][Column(rows, "recording_sha256")]);
    const ToolRun checked = RunTool({"--recompute", "t.csv"}, folder);
    EXPECT_EQ(checked.Status, 0) << checked.Out << checked.Err;
    EXPECT_TRUE(checked.Out.ends_with(" identical\n")) << checked.Out;
}

// A sweep too long is refused from the header before the file is hashed; its row, with no
// hash, comes out the same again rather than as a changed recording.
TEST(BatchRecompute, ASweepRefusedUnreadComesOutIdentical) {
    const fs::path folder = FreshDirectory();
    fs::copy_file(fs::path(KORVELIN_FIXTURES) / "abf" / "17o05027_ic_ramp.abf",
                  folder / "ramp.abf");
    ASSERT_EQ(
        RunTool({"--current", "-50 pA", "--sweep", "9", "--table", "t.csv", "ramp.abf"}, folder)
            .Status,
        1);
    const TableCells rows = Cells(folder / "t.csv");
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[1][Column(rows, "recording_sha256")], "");
    const ToolRun checked = RunTool({"--recompute", "t.csv"}, folder);
    EXPECT_EQ(checked.Status, 0) << checked.Out << checked.Err;
    EXPECT_EQ(checked.Out, "1 row: 1 identical\n");
}

TEST(BatchRecompute, EveryToolPrintsTheVersionTheRowsName) {
    const ToolRun batch = RunTool({"--version"}, FreshDirectory());
    EXPECT_EQ(batch.Out, "korvelin-batch " + std::string(KorvelinVersion()) + "\n");
    const ToolRun makeCpt =
        testing::RunProcess(KORVELIN_MAKE_CPT_TOOL, {"--version"}, FreshDirectory());
    EXPECT_EQ(makeCpt.Out, "korvelin-make-cpt " + std::string(KorvelinVersion()) + "\n");
}

// What could hang is run with a limit: a test that fails then fails, and does not wait.
const Environment Limited = [] {
    Environment limited;
    limited.TimeLimit = std::chrono::seconds(30);
    return limited;
}();

// A folder with a recording and a table of it, made with the defaults; the hash of the
// defaults' record, which every user's table names alike.
std::string TableOfTheDefaults(const fs::path& folder) {
    fs::copy_file(fs::path(KORVELIN_EXAMPLES) / "relaxation.cpt", folder / "r.cpt");
    EXPECT_EQ(RunTool({"--no-settings", "--table", "first.csv", "r.cpt"}, folder).Status, 0);
    const TableCells rows = Cells(folder / "first.csv");
    return rows.at(1).at(Column(rows, "settings_sha256"));
}

// `text` with "RECORD" standing for `record`.
std::string NamingRecord(std::string text, const fs::path& record) {
    if (const std::size_t at = text.find("RECORD"); at != std::string::npos) {
        text.replace(at, 6, record.string());
    }
    return text;
}

// The settings records beside a table have names anyone can foresee. A link planted at one,
// to a file or to nothing, is replaced itself: what it names stays as it was. A FIFO there
// is refused without waiting on it, and a settings folder that is a link before the run
// starts; neither gets anything written.
TEST(BatchRecompute, ASettingsRecordIsNeverWrittenThroughALink) {
    const fs::path outside = FreshDirectory();
    WriteAll(outside / "victim", "precious");
    struct Case {
        std::string Name;
        std::function<void(const fs::path& record)> Plant;
        int Status;
        std::string Error; // "" for none; "RECORD" stands for the record's path
    };
    const std::vector<Case> cases = {
        {"a link to a file",
         [&](const fs::path& record) { fs::create_symlink(outside / "victim", record); }, 0, ""},
        {"a dangling link",
         [&](const fs::path& record) { fs::create_symlink(outside / "made", record); }, 0, ""},
        {"a FIFO", [](const fs::path& record) { ::mkfifo(record.c_str(), 0600); }, 1,
         "Cannot write RECORD: it is not a regular file"},
        {"the folder a link",
         [&](const fs::path& record) {
             fs::remove(record.parent_path());
             fs::create_symlink(outside, record.parent_path());
         },
         2,
         "t.settings is a symbolic link, which is not followed for a name the program chooses "
         "itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path folder = FreshDirectory();
        const std::string hash = TableOfTheDefaults(folder);
        const fs::path record = fs::path("t.settings") / (hash + ".ini");
        fs::create_directory(folder / "t.settings");
        c.Plant(folder / record);
        const ToolRun run =
            RunTool({"--no-settings", "--table", "t.csv", "r.cpt"}, folder, Limited);
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        EXPECT_EQ(FilesIn(outside), std::vector<std::string>{"victim"});
        EXPECT_EQ(ReadAll(outside / "victim"), "precious");
        if (c.Status == 0) {
            EXPECT_FALSE(fs::is_symlink(folder / record));
            EXPECT_EQ(Sha256Hex(ReadAll(folder / record)), hash);
            continue;
        }
        EXPECT_EQ(run.Err, "korvelin-batch: " + NamingRecord(c.Error, record) + "\n");
        EXPECT_FALSE(fs::exists(folder / "t.csv"));
    }
}

// Nor is a record read through a link, even one to the right record; a FIFO is not waited on.
TEST(BatchRecompute, ASettingsRecordIsNeverReadThroughALink) {
    struct Case {
        std::string Name;
        std::function<void(const fs::path& record)> Plant;
        std::string Line; // after "settings differ: "; "RECORD" stands for the record's path
    };
    const std::vector<Case> cases = {
        {"a link to the record",
         [](const fs::path& record) {
             const fs::path kept = record.parent_path().parent_path() / "kept.ini";
             fs::rename(record, kept);
             fs::create_symlink(kept, record);
         },
         "RECORD is a symbolic link, which is not followed for a name the program chooses itself"},
        {"a FIFO",
         [](const fs::path& record) {
             fs::remove(record);
             ::mkfifo(record.c_str(), 0600);
         },
         "RECORD is not a regular file"},
        {"the folder a link",
         [](const fs::path& record) {
             const fs::path kept = record.parent_path().parent_path() / "kept.settings";
             fs::rename(record.parent_path(), kept);
             fs::create_symlink(kept, record.parent_path());
         },
         "first.settings is a symbolic link, which is not followed for a name the program "
         "chooses itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path folder = FreshDirectory();
        const fs::path record = fs::path("first.settings") / (TableOfTheDefaults(folder) + ".ini");
        c.Plant(folder / record);
        const ToolRun run = RunTool({"--recompute", "first.csv"}, folder, Limited);
        EXPECT_EQ(run.Status, 1) << run.Err;
        const std::string line = NamingRecord(c.Line, record);
        EXPECT_EQ(run.Out,
                  "row 1 (r.cpt): settings differ: " + line + "\n1 row: 0 identical, 1 differ\n");
    }
}

// A record read from --settings or from korvelin.ini has the hash of its bytes, and the
// defaults always the same one; each is kept beside its table under that hash.
TEST(BatchRecompute, TheSettingsHashIsTheRecordsWhereverItComesFrom) {
    const fs::path folder = FreshDirectory();
    fs::copy_file(fs::path(KORVELIN_EXAMPLES) / "relaxation.cpt", folder / "r.cpt");
    const auto hashOf = [&folder](const std::string& table) {
        const TableCells rows = Cells(folder / table);
        // Row 1 is the only recording in these tables.
        const std::string hash = rows.at(1).at(Column(rows, "settings_sha256"));
        // The record's folder is named after the table, and its first letter is enough as the
        // tables are a to d: a.csv has a.settings. Hashing the file found there proves that its
        // name matches its bytes.
        EXPECT_EQ(Sha256Hex(ReadAll(folder / (table.substr(0, 1) + ".settings") / (hash + ".ini"))),
                  hash)
            << table;
        return hash;
    };
    ASSERT_EQ(RunTool({"--write-settings", "s.ini", "--table", "a.csv", "r.cpt"}, folder).Status,
              0);
    ASSERT_EQ(RunTool({"--table", "b.csv", "r.cpt"}, folder).Status, 0);
    // Two separate runs on the defaults, one of them also writing s.ini, must agree on the hash.
    EXPECT_EQ(hashOf("a.csv"), hashOf("b.csv"));
    ASSERT_EQ(RunTool({"--settings", "s.ini", "--table", "c.csv", "r.cpt"}, folder).Status, 0);
    // Copied only now, because the tool picks up korvelin.ini from its working directory; earlier,
    // table b would not have run on the defaults.
    fs::copy_file(folder / "s.ini", folder / "korvelin.ini");
    ASSERT_EQ(RunTool({"--table", "d.csv", "r.cpt"}, folder).Status, 0);
    const std::string record = Sha256Hex(ReadAll(folder / "s.ini"));
    // Shows that s.ini differs from the defaults' record, so the two checks below cannot pass just
    // because the defaults were used.
    EXPECT_NE(record, hashOf("a.csv"));
    EXPECT_EQ(hashOf("c.csv"), record);
    EXPECT_EQ(hashOf("d.csv"), record);
}

TEST(BatchRecompute, ATableThatCannotBeCheckedExits2) {
    const fs::path folder = FreshDirectory();
    WriteAll(folder / "old.csv", "file,status\r\nr.cpt,ok\r\n");
    WriteAll(folder / "broken.csv", "file,\"status\r\n");
    ASSERT_EQ(::mkfifo((folder / "pipe.csv").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder / "zero.csv");
    WriteAll(folder / "huge.csv", "");
    fs::resize_file(folder / "huge.csv", LargestTableFile + 1); // sparse: nothing on disk
    WriteAll(folder / "cell.tsv", "file\n" + std::string(LongestTableCell + 1, 'x') + "\n");
    struct Case {
        Arguments Given;
        std::string Error;
    };
    const std::vector<Case> cases = {
        {{"--recompute", "missing.csv"}, "Cannot read missing.csv: No such file or directory"},
        {{"--recompute", "\x1B[2Kmissing.csv"},
         "Cannot read \\x1B[2Kmissing.csv: No such file or directory"},
        {{"--recompute", "old.csv"},
         "old.csv has no column recording_sha256: its rows do not say where they came from"},
        {{"--recompute", "broken.csv"},
         "broken.csv cannot be read as a table: line 1: a quoted cell is not closed"},
        {{"--recompute", "old.csv", "--evaluate", "5"},
         "The option --evaluate cannot be given with --recompute: each row names its own "
         "options"},
        {{"--recompute", "old.csv", "r.cpt"},
         "--recompute takes the recordings from the table: give no other file"},
        {{"--base", "x", "r.cpt"}, "The option --base needs --recompute"},
        // Refused at once, never waited on nor read without end.
        {{"--recompute", "pipe.csv"}, "pipe.csv is not a regular file"},
        {{"--recompute", "zero.csv"}, "zero.csv is not a regular file"},
        {{"--recompute", "huge.csv"},
         "huge.csv is larger than any results table (" + std::to_string(LargestTableFile) +
             " bytes)"},
        {{"--recompute", "cell.tsv"},
         "cell.tsv cannot be read as a table: line 2: a cell is longer than any table holds (" +
             std::to_string(LongestTableCell) + " bytes)"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(c.Given, folder, Limited);
        EXPECT_EQ(run.Status, 2) << c.Error;
        EXPECT_EQ(run.Err, "korvelin-batch: " + c.Error + "\n");
        EXPECT_EQ(run.Out, "");
    }
}

} // namespace
} // namespace korvelin::batch_test
