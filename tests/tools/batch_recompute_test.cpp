// korvelin-batch --recompute: a fresh table comes out identical, from any folder it is moved
// to with its recordings; a changed recording, a hand-edited cell and a lost settings record
// are each named; and the settings hash is the record's, wherever the record came from.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>

#include "batch_process.h"
#include "files/table_text.h"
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
    for (const Vector& vector : Manifest()) {
        fs::copy_file(Fixture(vector.Name + ".cpt"),
                      folder / "rec" / "vectors" / (vector.Name + ".cpt"),
                      fs::copy_options::skip_existing);
    }
    return folder;
}

// Options with spaces, and values that refuse some recordings (too few samples): those rows
// hold their errors, which come out the same again.
const Arguments TableOptions = {"--resistance", "1 G", "--conductance-range", "0",   "100 nS",
                                "--evaluate",   "150", "--average",           "200", "400"};

ToolRun MakeTable(const fs::path& folder, const std::string& table) {
    Arguments arguments = TableOptions;
    arguments.insert(arguments.end(), {"--table", table, "rec"});
    return RunTool(arguments, folder);
}

TableCells Cells(const fs::path& table) {
    TableCells rows;
    std::string error;
    EXPECT_TRUE(ReadTableText(ReadAll(table), TableFormatFor(table), rows, error)) << error;
    return rows;
}

std::size_t Column(const TableCells& rows, std::string_view name) {
    const auto found = std::find(rows.at(0).begin(), rows.at(0).end(), name);
    EXPECT_NE(found, rows.at(0).end()) << name;
    return static_cast<std::size_t>(found - rows.at(0).begin());
}

// Sets `column` of the first row of a CSV table by hand.
void EditFirstRow(const fs::path& table, std::string_view column, const std::string& text) {
    TableCells rows = Cells(table);
    rows.at(1).at(Column(rows, column)) = text;
    std::string bytes;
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
        EXPECT_EQ(rows[0].back(), "options");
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
    };
    for (const Case& c : cases) {
        const fs::path folder = FreshDirectory();
        fs::create_directories(folder / "rec");
        fs::copy_file(fs::path(KORVELIN_EXAMPLES) / "relaxation.cpt", folder / "rec/a.cpt");
        fs::copy_file(Fixture("large_600.cpt"), folder / "rec/b.cpt");
        ASSERT_EQ(
            RunTool({"--evaluate", "150", "--average", "200", "400", "--table", "t.csv", "rec"},
                    folder)
                .Status,
            0);
        c.Change(folder);
        const ToolRun checked = RunTool({"--recompute", "t.csv"}, folder);
        EXPECT_EQ(checked.Status, 1) << c.Name;
        EXPECT_EQ(checked.Out.rfind(c.Line, 0), 0u) << c.Name << ": " << checked.Out;
        EXPECT_TRUE(checked.Out.ends_with("\n" + c.Summary + "\n"))
            << c.Name << ": " << checked.Out;
    }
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
    const ToolRun made = RunTool(
        {"--sweep", "all", "--every", "2", "--evaluate", "150", "--table", "t.csv", "rec"}, folder);
    ASSERT_EQ(made.Status, 0) << made.Err;
    const TableCells rows = Cells(folder / "t.csv");
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[2][Column(rows, "options")], "--sweep 2 --every 2 --evaluate 150");
    EXPECT_EQ(rows[1][Column(rows, "recording_sha256")], rows[2][Column(rows, "recording_sha256")]);
    const ToolRun checked = RunTool({"--recompute", "t.csv"}, folder);
    EXPECT_EQ(checked.Status, 0) << checked.Out << checked.Err;
    EXPECT_TRUE(checked.Out.ends_with(" identical\n")) << checked.Out;
}

TEST(BatchRecompute, EveryToolPrintsTheVersionTheRowsName) {
    const ToolRun batch = RunTool({"--version"}, FreshDirectory());
    EXPECT_EQ(batch.Out, "korvelin-batch " + std::string(KorvelinVersion()) + "\n");
    const std::string makeCpt = std::string(KORVELIN_MAKE_CPT_TOOL) + " --version";
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(makeCpt.c_str(), "r"), ::pclose);
    std::array<char, 128> line{};
    ASSERT_NE(std::fgets(line.data(), line.size(), pipe.get()), nullptr);
    EXPECT_EQ(std::string(line.data()),
              "korvelin-make-cpt " + std::string(KorvelinVersion()) + "\n");
}

// A record read from --settings or from korvelin.ini has the hash of its bytes, and the
// defaults always the same one; each is kept beside its table under that hash.
TEST(BatchRecompute, TheSettingsHashIsTheRecordsWhereverItComesFrom) {
    const fs::path folder = FreshDirectory();
    fs::copy_file(fs::path(KORVELIN_EXAMPLES) / "relaxation.cpt", folder / "r.cpt");
    const auto hashOf = [&folder](const std::string& table) {
        const TableCells rows = Cells(folder / table);
        const std::string hash = rows.at(1).at(Column(rows, "settings_sha256"));
        EXPECT_EQ(Sha256Hex(ReadAll(folder / (table.substr(0, 1) + ".settings") / (hash + ".ini"))),
                  hash)
            << table;
        return hash;
    };
    ASSERT_EQ(RunTool({"--write-settings", "s.ini", "--table", "a.csv", "r.cpt"}, folder).Status,
              0);
    ASSERT_EQ(RunTool({"--table", "b.csv", "r.cpt"}, folder).Status, 0);
    EXPECT_EQ(hashOf("a.csv"), hashOf("b.csv"));
    ASSERT_EQ(RunTool({"--settings", "s.ini", "--table", "c.csv", "r.cpt"}, folder).Status, 0);
    fs::copy_file(folder / "s.ini", folder / "korvelin.ini");
    ASSERT_EQ(RunTool({"--table", "d.csv", "r.cpt"}, folder).Status, 0);
    const std::string record = Sha256Hex(ReadAll(folder / "s.ini"));
    EXPECT_NE(record, hashOf("a.csv"));
    EXPECT_EQ(hashOf("c.csv"), record);
    EXPECT_EQ(hashOf("d.csv"), record);
}

TEST(BatchRecompute, ATableThatCannotBeCheckedExits2) {
    const fs::path folder = FreshDirectory();
    WriteAll(folder / "old.csv", "file,status\r\nr.cpt,ok\r\n");
    WriteAll(folder / "broken.csv", "file,\"status\r\n");
    struct Case {
        Arguments Given;
        std::string Error;
    };
    const std::vector<Case> cases = {
        {{"--recompute", "missing.csv"}, "Cannot read missing.csv: No such file or directory"},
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
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(c.Given, folder);
        EXPECT_EQ(run.Status, 2) << c.Error;
        EXPECT_EQ(run.Err, "korvelin-batch: " + c.Error + "\n");
        EXPECT_EQ(run.Out, "");
    }
}

} // namespace
} // namespace korvelin::batch_test
