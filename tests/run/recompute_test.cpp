// Computing a table again in-process: a table made by a run over many is found identical, and
// a cell changed afterwards is named with its row, recording and column.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/many_runs.h"
#include "run/recompute.h"
#include "run/table_settings.h"
#include "run_fixtures.h"
#include "support/kit.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

// A results table of two recordings, written as the batch tool writes it, with its settings
// folder beside it.
fs::path MadeTable(const fs::path& folder) {
    fs::copy_file(testing::Vector("rise_mv.cpt"), folder / "rise.cpt");
    fs::copy_file(testing::Vector("plateau.cpt"), folder / "plateau.cpt");
    const RunOptions options = testing::RiseEvaluation();
    ManyRecordings many;
    std::string error;
    const fs::path table = folder / "t.csv";
    EXPECT_EQ(PrepareRunOverMany(options, {folder.string()}, {}, table.string(), many, error),
              ExitOk)
        << error;
    std::vector<std::string> rows;
    EXPECT_TRUE(RunRecordings(options, many, ManyRunsSetup{}, rows));
    const ManyTable made = AssembleTable(many, rows, TableFormat::Csv, true);
    EXPECT_TRUE(WriteTableWithSettings(table, made.Text, made.Records, error)) << error;
    return table;
}

TEST(RecomputeTable, FindsATableMadeInProcessIdenticalAndNamesTheOneCellChanged) {
    const testing::TempDir dir;
    const fs::path table = MadeTable(dir.path());
    const RecomputeReport same = RecomputeTable({table});
    EXPECT_EQ(same.Status, 0) << same.Error;
    EXPECT_TRUE(same.Differences.empty());
    EXPECT_EQ(same.Summary, "2 rows: 2 identical");

    // The second row's evaluated sample, 60, said to have been another.
    std::string text = testing::ReadAll(table);
    const std::size_t second = text.find('\n', text.find('\n') + 1) + 1;
    const std::size_t at = text.find(",60,", second);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 4, ",61,");
    testing::WriteAll(table, text);
    const RecomputeReport changed = RecomputeTable({table});
    EXPECT_EQ(changed.Status, 1);
    EXPECT_EQ(changed.Summary, "2 rows: 1 identical, 1 differ");
    ASSERT_EQ(changed.Differences.size(), 1u);
    EXPECT_EQ(changed.Differences[0].rfind("row 2 (", 0), 0u) << changed.Differences[0];
    EXPECT_NE(changed.Differences[0].find("rise.cpt"), std::string::npos);
    EXPECT_NE(changed.Differences[0].find("evaluate_index is \"61\" in the table"),
              std::string::npos)
        << changed.Differences[0];
}

TEST(RecomputeTable, RefusesATableThatCannotBeRead) {
    const testing::TempDir dir;
    testing::WriteAll(dir / "empty.csv", "");
    testing::WriteAll(dir / "bare.csv", "file,status\r\n");
    const struct {
        fs::path Table;
        std::string Error;
    } cases[] = {
        {dir / "empty.csv", (dir / "empty.csv").string() + " is empty: it has no header row"},
        {dir / "bare.csv", (dir / "bare.csv").string() + " has no column "},
    };
    for (const auto& c : cases) {
        const RecomputeReport report = RecomputeTable({c.Table});
        EXPECT_EQ(report.Status, 2);
        EXPECT_EQ(report.Error.rfind(c.Error, 0), 0u) << report.Error;
    }
}

} // namespace
} // namespace korvelin
