// korvelin-batch on ABF recordings: a row per chosen sweep with its sweep and channel, the
// same results as for the file korvelin-make-cpt makes of that sweep, and a sweep too long
// for a recording failing in its own row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "batch_process.h"
#include "results/result_table.h"

namespace korvelin::batch_test {
namespace {

using Arguments = std::vector<std::string>;

fs::path Abf(const std::string& name) {
    return fs::path(KORVELIN_ABF_FIXTURES) / name;
}

const Arguments Evaluation = {"--evaluate", "1150", "--average", "1400", "2900"};
// An ABF file holds no measuring current; the tests give the one of these recordings.
const Arguments Current = {"--current", "-50 pA"};

// Takes the first list by value, so the shared Evaluation constant stays unchanged and calls can
// be nested, as when a sweep choice goes in before the output options.
Arguments With(Arguments arguments, const Arguments& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST(BatchAbf, EachChosenSweepIsARowWithItsSweepAndChannel) {
    const fs::path dir = FreshDirectory();
    const std::string ramp = Abf("17o05027_ic_ramp.abf").string();
    const ToolRun run = RunTool(With(With(Evaluation, Current),
                                     {"--every", "2", "--sweep", "all", "--table", "t.csv", ramp}),
                                dir);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<Row> rows = ReadCsv(ReadAll(dir / "t.csv"));
    ASSERT_EQ(rows.size(), 3u);
    // The last columns of results, before the four of where the row came from and the
    // current's source.
    EXPECT_EQ(Row(rows[0].end() - 7, rows[0].end() - 5), (Row{"sweep", "channel"}));
    for (std::size_t k = 1; k < rows.size(); ++k) {
        EXPECT_EQ(Cell(rows[k], "file"), ramp);
        EXPECT_EQ(Cell(rows[k], "status"), "ok");
        EXPECT_EQ(Cell(rows[k], "samples"), "10000");
        EXPECT_EQ(Cell(rows[k], "sampling_period_s"), "0.0001");
        EXPECT_EQ(Cell(rows[k], "sweep"), std::to_string(k));
        EXPECT_EQ(Cell(rows[k], "channel"), "IN 0");
    }
    EXPECT_NE(Cell(rows[1], "potential_mean_v"), Cell(rows[2], "potential_mean_v"));
}

// The sweep read directly gives what the file made of it gives, to the last digit.
TEST(BatchAbf, ASweepGivesTheResultsOfTheFileMakeCptMakesOfIt) {
    const fs::path dir = FreshDirectory();
    const Arguments choice = {"--channel", "VmRK", "--sweep",   "3",
                              "--every",   "2",    "--current", "-50 pA"};
    const std::string abf = Abf("File_axon_3.abf").string();
    Arguments makeCpt = {"-o", (dir / "s3.cpt").string(), abf};
    makeCpt.insert(makeCpt.end(), choice.begin(), choice.end());
    const ToolRun made = testing::RunProcess(KORVELIN_MAKE_CPT_TOOL, makeCpt, dir);
    ASSERT_EQ(made.Status, 0) << made.Err;
    const ToolRun direct = RunTool(
        With(With(Evaluation, choice), {"--table", "direct.csv", "--export", "direct.txt", abf}),
        dir);
    const ToolRun viaCpt =
        RunTool(With(Evaluation, {"--table", "cpt.csv", "--export", "cpt.txt", "s3.cpt"}), dir);
    ASSERT_EQ(direct.Status, 0) << direct.Err;
    ASSERT_EQ(viaCpt.Status, 0) << viaCpt.Err;
    EXPECT_EQ(direct.Out, viaCpt.Out);
    EXPECT_EQ(ReadAll(dir / "direct.txt"), ReadAll(dir / "cpt.txt"));
    Row directRow = ReadCsv(ReadAll(dir / "direct.csv")).at(1);
    Row cptRow = ReadCsv(ReadAll(dir / "cpt.csv")).at(1);
    EXPECT_EQ(Cell(directRow, "sweep"), "3");
    EXPECT_EQ(Cell(directRow, "channel"), "VmRK");
    EXPECT_EQ(Cell(cptRow, "sweep") + Cell(cptRow, "channel"), ""); // a .cpt as before
    // Their results, without the file, the sweep and channel, where each came from and the
    // current's source (the option against the file's header).
    const auto values = [](Row row) { return Row(row.begin() + 1, row.end() - 7); };
    EXPECT_EQ(Cell(directRow, "current_source") + "/" + Cell(cptRow, "current_source"),
              "option/file");
    EXPECT_EQ(values(directRow), values(cptRow));
}

TEST(BatchAbf, ASweepOfAnyLengthIsEvaluatedWholeBesideAFailedRow) {
    const fs::path dir = FreshDirectory();
    fs::create_directories(dir / "in");
    fs::copy_file(Abf("17o05027_ic_ramp.abf"), dir / "in" / "ramp.ABF");
    fs::copy_file(Abf("18807005.abf"), dir / "in" / "clamp.abf");
    fs::copy_file(fs::path(KORVELIN_EXAMPLES) / "relaxation.cpt", dir / "in" / "relaxation.cpt");
    fs::create_directories(dir / "out");
    const ToolRun again =
        RunTool(With(Current, {"--export", "out/{name}.txt", "--table", "t.csv", "in"}), dir);
    EXPECT_EQ(again.Status, 1);
    const std::vector<Row> table = ReadCsv(ReadAll(dir / "t.csv"));
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(Cell(table[1], "file"), "in/clamp.abf");
    EXPECT_EQ(Cell(table[1], "status"), "failed");
    EXPECT_NE(Cell(table[1], "message").find("its channels are IN 0 (pA)"), std::string::npos);
    EXPECT_EQ(Cell(table[2], "file"), "in/ramp.ABF");
    EXPECT_EQ(Cell(table[2], "status"), "ok") << Cell(table[2], "message");
    EXPECT_EQ(Cell(table[2], "samples"), "20000");
    EXPECT_EQ(Cell(table[2], "sweep") + "/" + Cell(table[2], "channel"), "1/IN 0");
    EXPECT_EQ(Cell(table[3], "status"), "ok");
    EXPECT_EQ(Cell(table[3], "sweep"), "");
    EXPECT_EQ(FilesIn(dir / "out"), (std::vector<std::string>{"ramp-s01.txt", "relaxation.txt"}));
    // Three lines of heading and one line a sample.
    const std::string exported = ReadAll(dir / "out" / "ramp-s01.txt");
    EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 20003);

    const ToolRun every = RunTool(With(Current, {"--every", "2", "--sweep", "all", "--export",
                                                 "out/{name}.txt", "in/ramp.ABF"}),
                                  dir);
    EXPECT_EQ(every.Status, 0) << every.Err;
    EXPECT_EQ(FilesIn(dir / "out"),
              (std::vector<std::string>{"ramp-s01.txt", "ramp-s02.txt", "relaxation.txt"}));
}

// The ramp recording's 40000 samples with a first sweep of `samples` (at most 39999) and a
// second of one sample: the lengths of its sweep table.
void WriteRampWithFirstSweep(const fs::path& path, std::uint32_t samples) {
    constexpr std::size_t LengthsAt = 170 * 512 + 4; // 8 bytes an entry
    std::string bytes = ReadAll(Abf("17o05027_ic_ramp.abf"));
    for (std::size_t sweep = 0; sweep < 2; ++sweep) {
        const std::uint32_t length = sweep == 0 ? samples : 1;
        for (std::size_t k = 0; k < 4; ++k) {
            bytes[LengthsAt + 8 * sweep + k] = static_cast<char>((length >> (8 * k)) & 0xFF);
        }
    }
    WriteAll(path, bytes);
}

// A sweep that --every K brings to the limit is kept to its last sample; one more kept sample
// refuses it, never cut short.
TEST(BatchAbf, ASweepBeyondWhatAFileHoldsIsKeptWhole) {
    const fs::path dir = FreshDirectory();
    const struct {
        std::uint32_t Samples;
        int Every;
        std::size_t Kept;
    } cases[] = {
        {16379, 1, 16379},
        {16380, 1, 16380},
        {32759, 2, 16380},
        {39999, 1, 39999},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.Samples) + " every " + std::to_string(c.Every);
        SCOPED_TRACE(what);
        WriteRampWithFirstSweep(dir / "ramp.abf", c.Samples);
        const ToolRun run = RunTool(
            With(Current, {"--every", std::to_string(c.Every), "--table", "t.csv", "ramp.abf"}),
            dir);
        const Row row = ReadCsv(ReadAll(dir / "t.csv")).at(1);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(Cell(row, "status"), "ok") << Cell(row, "message");
        EXPECT_EQ(Cell(row, "samples"), std::to_string(c.Kept));
    }
}

// Evaluated with the current the cell was measured with, and never with another: not the
// header's default, nor one that a settings record left behind.
TEST(BatchAbf, ASweepHasTheCurrentGivenAndFailsInItsRowWithoutOne) {
    const fs::path dir = FreshDirectory();
    const std::string cell = Abf("171116sh_0016.abf").string();
    const Arguments sweep = With(Evaluation, {"--every", "2"});
    const ToolRun given = RunTool(With(With(sweep, Current), {"--table", "t.csv", cell}), dir);
    ASSERT_EQ(given.Status, 0) << given.Err;
    EXPECT_EQ(given.Out, "-60.68\xC2\xB1"
                         "0.31 mV,  0.76\xC2\xB1"
                         "1.61 nS\n");
    const Row row = ReadCsv(ReadAll(dir / "t.csv")).at(1);
    EXPECT_EQ(Cell(row, "current_a"), "-4.999999999995e-11");
    EXPECT_EQ(Cell(row, "options"),
              "--sweep 1 --every 2 --current '-50 pA' --evaluate 1150 --average 1400 2900");

    // A settings record whose header holds a current, as Config write leaves it.
    WriteAll(dir / "s.cpt", ReadAll(fs::path(KORVELIN_EXAMPLES) / "relaxation.cpt"));
    ASSERT_EQ(RunTool(With(Current, {"--write-settings", "korvelin.ini", "s.cpt"}), dir).Status, 0);
    // The protocol ramps the current there: it gives none, and neither does the record.
    const std::string notStep = "the protocol gives no measuring current for this sweep: the "
                                "evaluated sample lies in epoch 1, which is not a step; give "
                                "--current";
    for (const Arguments& table : {Arguments{}, Arguments{"--table", "m.csv"}}) {
        const ToolRun missing = RunTool(With(With(sweep, table), {cell}), dir);
        EXPECT_EQ(missing.Status, 2);
        EXPECT_EQ(missing.Out, "");
        EXPECT_NE(missing.Err.find(notStep), std::string::npos) << missing.Err;
    }
    const Row failed = ReadCsv(ReadAll(dir / "m.csv")).at(1);
    EXPECT_EQ(Cell(failed, "status"), "failed");
    EXPECT_EQ(Cell(failed, "message"), notStep);
    EXPECT_EQ(Cell(failed, "current_source"), "");
    EXPECT_EQ(Cell(failed, "sweep") + "/" + Cell(failed, "channel"), "1/IN 0");
}

// Without --current a sweep takes the step's current from its protocol where the file states
// it beyond doubt, and fails in its row saying why otherwise. The command current that
// 2020_03_02_0000.abf records follows a user list from sweep 6 on, which the epoch table
// does not: those sweeps are refused with both values.
TEST(BatchAbf, ASweepWithoutCurrentTakesTheProtocolsWhereTheFileStatesIt) {
    const fs::path dir = FreshDirectory();
    const struct {
        std::string File;
        std::string Sweep;
        std::string Evaluate;
        std::string Current; // current_a of a row that stands
        std::string Message; // of a failed row, in part
    } cases[] = {
        {"2020_03_02_0000.abf", "1", "1150", "-1.999999999998e-10", ""},
        {"2020_03_02_0000.abf", "4", "1150", "-4.999999999995e-11", ""},
        {"2020_03_02_0000.abf", "5", "1150", "", "the epoch's level is the holding level"},
        {"2020_03_02_0000.abf", "6", "1150", "",
         "the protocol's epoch table gives 50 pA but the recorded command current I_Com is "
         "24.7 pA; give --current"},
        {"2020_03_02_0000.abf", "1", "100", "", "lies in no epoch of the protocol"},
        {"File_axon_5.abf", "2", "3000", "-4.999999999995e-11", ""},
        {"File_axon_3.abf", "1", "1150", "", "lies in no epoch of the protocol"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool({"--every", "2", "--sweep", c.Sweep, "--evaluate", c.Evaluate,
                                     "--table", "t.csv", Abf(c.File).string()},
                                    dir);
        const Row row = ReadCsv(ReadAll(dir / "t.csv")).at(1);
        if (c.Message.empty()) {
            EXPECT_EQ(run.Status, 0) << c.File << c.Sweep << run.Err;
            EXPECT_EQ(Cell(row, "current_a"), c.Current) << c.File << c.Sweep;
            EXPECT_EQ(Cell(row, "current_source"), "protocol");
        } else {
            EXPECT_EQ(run.Status, 2) << c.File << c.Sweep;
            EXPECT_NE(Cell(row, "message").find(c.Message), std::string::npos)
                << Cell(row, "message");
            EXPECT_EQ(Cell(row, "current_source"), "");
        }
    }
    // --current stands above the protocol.
    RunTool({"--every", "2", "--sweep", "6", "--evaluate", "1150", "--current", "25 pA", "--table",
             "t.csv", Abf("2020_03_02_0000.abf").string()},
            dir);
    const Row given = ReadCsv(ReadAll(dir / "t.csv")).at(1);
    EXPECT_EQ(Cell(given, "status") + "/" + Cell(given, "current_source"), "ok/option");
}

TEST(BatchAbf, RefusedChoices) {
    const fs::path dir = FreshDirectory();
    const std::string two = Abf("2020_03_02_0000.abf").string();
    const struct {
        Arguments Args;
        int Status;
        std::string Message;
    } cases[] = {
        {{"--sweep", "0", two}, 2, "--sweep: \"0\" is neither a sweep number, 1 or more, nor all"},
        {{"--every", "x", two}, 2, "--every: \"x\" is not a whole number of 1 or more"},
        {{"--every", "2", "--sweep", "17", two}, 1, "has 16 sweeps, so there is no sweep 17"},
        {{"--every", "2", "--channel", "I_Com", two}, 1, "I_Com of 2020_03_02_0000.abf is in pA"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(c.Args, dir);
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    }
    // The reader's message that begins with an option is the program's own: no guard.
    const ToolRun table = RunTool({"--every", "2", "--channel", "I_Com", "--table", "-", two}, dir);
    EXPECT_NE(table.Out.find(",\"--channel: I_Com of 2020_03_02_0000.abf is in pA"),
              std::string::npos)
        << table.Out;
}

} // namespace
} // namespace korvelin::batch_test
