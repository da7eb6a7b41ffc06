// korvelin-batch against inputs that used to mislead or stop it: damaged settings records,
// FIFOs and devices among the recordings, folders that cannot be read, table names that are
// no table, and a table on the standard output beside what a run prints.
#include <gtest/gtest.h>

#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "batch_process.h"
#include "document/settings_file.h"

namespace korvelin::batch_test {
namespace {

using Arguments = std::vector<std::string>;

// A directory that user 65534 may enter and write, for runs as nobody.
fs::path OpenDirectory() {
    const fs::path dir = FreshDirectory();
    fs::permissions(dir.parent_path(), fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(dir, fs::perms::all);
    return dir;
}

std::string ValidRecord() {
    const SettingsImage record =
        EncodeSettings(ExperimentHeader::Defaults(), GraphSettings::Defaults());
    return std::string(record.begin(), record.end());
}

// A zero-filled record, read implicitly or given, is refused with its name and its first
// refused value; a value the command line gives instead is not held against it.
TEST(BatchInputs, ARecordWhoseValuesTheDialogsRefuseIsRefused) {
    const fs::path dir = FreshDirectory();
    fs::copy_file(Fixture("tiny3.cpt"), dir / "tiny3.cpt");
    fs::create_directory(dir / "many");
    fs::copy_file(Fixture("tiny3.cpt"), dir / "many" / "a.cpt");
    WriteAll(dir / "zero.ini", std::string(SettingsRecordSize, '\0'));
    WriteAll(dir / "korvelin.ini", std::string(SettingsRecordSize, '\0'));
    const std::string refused = ": the settings record holds a value that its dialog refuses: ";
    const Arguments analysis = {"--resistance",        "10 G", "--reference-points", "7",
                                "--analytical-points", "7"};
    Arguments given = analysis;
    given.insert(given.end(),
                 {"--settings", "zero.ini", "--conductance-range", "0", "10 nS", "tiny3.cpt"});
    const std::vector<std::pair<Arguments, std::string>> cases = {
        {{"tiny3.cpt"}, "korvelin.ini" + refused + "Invalid value of resistance: \"\""},
        {{"--settings", "zero.ini", "--table", "t.csv", "many"},
         "zero.ini" + refused + "Invalid value of resistance: \"\""},
        {given, "zero.ini" + refused + "Invalid value of parts: \"0\""},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(message);
        const ToolRun run = RunTool(arguments, dir);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Err, "korvelin-batch: " + message + "\n");
        EXPECT_FALSE(fs::exists(dir / "t.csv"));
    }
    WriteAll(dir / "korvelin.ini", ValidRecord());
    EXPECT_EQ(RunTool({"tiny3.cpt"}, dir).Status, 0);
}

// A FIFO or a device is never opened for reading in a way that waits: as a recording it gets
// its row and the others go on, as korvelin.ini or --settings it stops the run at once.
TEST(BatchInputs, AFifoOrDeviceIsRefusedWithoutWaiting) {
    const fs::path dir = FreshDirectory();
    fs::copy_file(Fixture("tiny3.cpt"), dir / "good.cpt");
    ASSERT_EQ(::mkfifo((dir / "pipe.cpt").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe.ini").c_str(), 0600), 0);
    const ToolRun one = RunTool({"pipe.cpt"}, dir);
    EXPECT_EQ(one.Status, 1);
    EXPECT_EQ(one.Err, "korvelin-batch: pipe.cpt is not a regular file\n");
    ASSERT_EQ(::mkfifo((dir / "pipe.abf").c_str(), 0600), 0);
    const ToolRun abf = RunTool({"pipe.abf"}, dir);
    EXPECT_EQ(abf.Status, 1);
    EXPECT_EQ(abf.Err, "korvelin-batch: Cannot open pipe.abf: not a regular file\n");
    const ToolRun device = RunTool({"/dev/zero"}, dir);
    EXPECT_EQ(device.Status, 1);
    EXPECT_EQ(device.Err, "korvelin-batch: /dev/zero is not a regular file\n");
    const ToolRun many = RunTool({"--table", "-", "pipe.cpt", "good.cpt"}, dir);
    EXPECT_EQ(many.Status, 1);
    EXPECT_NE(many.Out.find("pipe.cpt is not a regular file"), std::string::npos) << many.Out;
    EXPECT_NE(many.Out.find("good.cpt,ok,"), std::string::npos) << many.Out;
    const ToolRun settings = RunTool({"--settings", "pipe.ini", "good.cpt"}, dir);
    EXPECT_EQ(settings.Status, 1);
    EXPECT_EQ(settings.Err, "korvelin-batch: pipe.ini is not a regular file\n");
    fs::rename(dir / "pipe.ini", dir / "korvelin.ini");
    const ToolRun implicit = RunTool({"good.cpt"}, dir);
    EXPECT_EQ(implicit.Status, 1);
    EXPECT_EQ(implicit.Err, "korvelin-batch: korvelin.ini is not a regular file\n");
}

// A subfolder that cannot be read is named in its own failed row; the rest is evaluated.
TEST(BatchInputs, AnUnreadableSubfolderGetsItsRowAndTheRestRuns) {
    const fs::path dir = OpenDirectory();
    fs::create_directories(dir / "in" / "locked");
    fs::create_directories(dir / "in" / "open");
    fs::copy_file(Fixture("tiny3.cpt"), dir / "in" / "open" / "a.cpt");
    fs::copy_file(Fixture("tiny3.cpt"), dir / "in" / "z.cpt");
    fs::permissions(dir / "in", fs::perms::all);
    fs::permissions(dir / "in" / "open", fs::perms::all);
    fs::permissions(dir / "in" / "locked", fs::perms::none);
    Environment nobody;
    nobody.AsNobody = true;
    const ToolRun run = RunTool({"--table", "-", "in"}, dir, nobody);
    fs::permissions(dir / "in" / "locked", fs::perms::owner_all);
    if (run.NobodyCannotRun) {
        GTEST_SKIP() << "user 65534 cannot reach the temporary folder " << dir;
    }
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_EQ(run.Err, "korvelin-batch: Cannot search the folder in/locked: Permission denied\n");
    const std::size_t locked = run.Out.find("\nin/locked,failed,");
    const std::size_t open = run.Out.find("\nin/open/a.cpt,ok,");
    const std::size_t last = run.Out.find("\nin/z.cpt,ok,");
    EXPECT_NE(locked, std::string::npos) << run.Out;
    EXPECT_LT(locked, open);
    EXPECT_NE(last, std::string::npos) << run.Out;
}

// A table name that is no table is refused before anything runs, as --plot refuses .jpg.
TEST(BatchInputs, TableNamesOtherThanCsvTsvOrStandardOutputAreRefused) {
    const fs::path dir = FreshDirectory();
    for (const std::string name : {"t.xlsx", "t.txt", "table", "t.csv.bak"}) {
        const ToolRun run = RunTool({"--table", name, Fixture("tiny3.cpt").string()}, dir);
        EXPECT_EQ(run.Status, 2) << name;
        EXPECT_NE(run.Err.find("The table must be a .csv or .tsv file, or - for the standard "
                               "output: " +
                               name),
                  std::string::npos)
            << run.Err;
    }
    EXPECT_EQ(RunTool({"--table", "T.TSV", Fixture("tiny3.cpt").string()}, dir).Status, 0);
    EXPECT_TRUE(fs::exists(dir / "T.TSV"));
}

// With the table on the standard output, nothing else goes there: the average line and the
// Fourier values go to standard error, and an output named "-" as well is refused.
TEST(BatchInputs, ATableOnTheStandardOutputHasItToItself) {
    const fs::path dir = FreshDirectory();
    const std::string recording = Fixture("fourier_64.cpt").string();
    const ToolRun run = RunTool(
        {"--evaluate", "10", "--fourier", "0", "32", "--table", "-", "--no-header", recording},
        dir);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out.rfind(recording + ",", 0), 0u) << run.Out;
    EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 1) << run.Out;
    EXPECT_GT(std::count(run.Err.begin(), run.Err.end(), '\n'), 10) << run.Err;
    const ToolRun both = RunTool({"--export", "-", "--table", "-", recording}, dir);
    EXPECT_EQ(both.Status, 2);
    EXPECT_EQ(both.Out, "");
    EXPECT_NE(both.Err.find("--export - and --table - both name the standard output"),
              std::string::npos)
        << both.Err;
}

// The free space of a missing folder cannot be known: that is said, not "Full disk".
TEST(BatchInputs, AnExportIntoAMissingFolderNamesTheFolderNotAFullDisk) {
    const fs::path dir = FreshDirectory();
    const ToolRun run = RunTool({"--export", "missing/x.txt", Fixture("tiny3.cpt").string()}, dir);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "korvelin-batch: Cannot write missing/x.txt: No such file or directory\n");
}

// A recording named "...cpt" has the name "..", which would lead a pattern out of its folder;
// a name's control characters reach the terminal as escapes.
TEST(BatchInputs, NamesCannotLeadOutOfTheFolderOrControlTheTerminal) {
    const fs::path dir = FreshDirectory();
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "results" / "good");
    fs::copy_file(Fixture("tiny3.cpt"), dir / "in" / "...cpt");
    fs::copy_file(Fixture("tiny3.cpt"), dir / "in" / "good.cpt");
    const ToolRun out = RunTool({"--export", "results/{name}/x.txt", "in"}, dir);
    EXPECT_EQ(out.Status, 2);
    EXPECT_EQ(out.Err, "korvelin-batch: --export results/{name}/x.txt: the name of the recording "
                       "in/...cpt is \"..\", which would write outside the pattern's folder\n");
    EXPECT_FALSE(fs::exists(dir / "results" / "x.txt"));

    WriteAll(dir / "in" / "\x1B[2J\x07.cpt", "not a recording");
    const ToolRun shown = RunTool({"--table", "t.csv", "in"}, dir);
    EXPECT_EQ(shown.Status, 1);
    EXPECT_NE(shown.Err.find("korvelin-batch: in/\\x1B[2J\\x07.cpt is not a valid experiment data "
                             "file.\n"),
              std::string::npos)
        << shown.Err;
    EXPECT_EQ(shown.Err.find('\x1B'), std::string::npos);
}

// An empty output name is named as such, not taken for the current folder.
TEST(BatchInputs, AnEmptyOutputNameIsRefused) {
    const fs::path dir = FreshDirectory();
    for (const std::string option : {"--export", "--plot", "--report", "--write-settings"}) {
        const ToolRun run = RunTool({option, "", Fixture("tiny3.cpt").string()}, dir);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Err, "korvelin-batch: The option " + option +
                               " needs a file name, not an empty text\n");
    }
}

// A folder scan leaves links to folders alone unless --follow-links asks, and then searches
// each folder once, whatever loops the links make.
TEST(BatchInputs, LinksToFoldersAreFollowedOnlyWhenAsked) {
    const fs::path dir = FreshDirectory();
    fs::create_directories(dir / "in" / "real");
    fs::create_directories(dir / "elsewhere");
    fs::copy_file(Fixture("tiny3.cpt"), dir / "in" / "real" / "a.cpt");
    fs::copy_file(Fixture("tiny3.cpt"), dir / "elsewhere" / "b.cpt");
    fs::create_directory_symlink(dir / "elsewhere", dir / "in" / "linked");
    fs::create_directory_symlink(dir / "in", dir / "in" / "real" / "loop");
    const auto files = [](const ToolRun& run) {
        std::vector<std::string> names;
        std::istringstream lines(run.Out);
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            names.push_back(line.substr(0, line.find(',')));
        }
        return names;
    };
    const ToolRun plain = RunTool({"--table", "-", "in"}, dir);
    EXPECT_EQ(files(plain), std::vector<std::string>{"in/real/a.cpt"});
    const ToolRun followed = RunTool({"--follow-links", "--table", "-", "in"}, dir);
    EXPECT_EQ(followed.Status, 0) << followed.Err;
    EXPECT_EQ(files(followed), (std::vector<std::string>{"in/linked/b.cpt", "in/real/a.cpt"}));
}

} // namespace
} // namespace korvelin::batch_test
