// Where korvelin-batch's outputs can go: the standard output, a FIFO, a link, a device node,
// a private file and the longest name all get the bytes a plain file gets, and each name
// stays the kind of thing it was. And how they are written together, in one process: run
// after run, with a failing call at any point, or a signal in the middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "batch_options.h"
#include "batch_process.h"
#include "batch_run.h"
#include "document/settings_file.h"
#include "output/leftovers.h"
#include "recording_runs.h"
#include "support/dir_entries.h"
#include "support/output_faults.h"

namespace korvelin::batch_test {
namespace {

using Arguments = std::vector<std::string>;
using testing::InjectedOutputFault;
using testing::ModeOf;
using testing::NamesIn;
using testing::OutputCall;

// A FIFO opened for reading without waiting, so that the tool's open for writing finds a
// reader; a small output fits into the pipe and is read after the run.
class FifoReader {
public:
    explicit FifoReader(const fs::path& path) {
        if (::mkfifo(path.c_str(), 0600) == 0) {
            fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        }
    }
    ~FifoReader() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    std::string Take() {
        std::string bytes;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }

private:
    int fd_ = -1;
};

struct Output {
    std::string Option;
    std::string Extension;
    Arguments Extra;
};

// Each kind of name for the export and the plot (a PNG, whose bytes are the same from run to
// run), against what the same run writes to a plain file.
TEST(BatchOutputs, EveryKindOfNameGetsTheBytesAndStaysWhatItWas) {
    const Output outputs[] = {{"--export", ".txt", {}}, {"--plot", ".png", {"--size", "150x90"}}};
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.Option);
        if (AsksForPictures({output.Option}) && !DrawsPictures()) {
            continue;
        }
        const auto run = [&](const fs::path& dir, const std::string& name) {
            Arguments arguments = {output.Option, name};
            arguments.insert(arguments.end(), output.Extra.begin(), output.Extra.end());
            arguments.push_back(Fixture("tiny3.cpt").string());
            return RunTool(arguments, dir);
        };
        const fs::path plain = FreshDirectory();
        ASSERT_EQ(run(plain, "plain" + output.Extension).Status, 0);
        const std::string expected = ReadAll(plain / ("plain" + output.Extension));
        ASSERT_FALSE(expected.empty());

        const fs::path dir = FreshDirectory();
        {
            const ToolRun toStandardOutput = run(dir, "-");
            EXPECT_EQ(toStandardOutput.Status, 0) << toStandardOutput.Err;
            EXPECT_EQ(toStandardOutput.Out, expected);
        }
        if (output.Option == "--export") {
            const ToolRun toDevice = run(dir, "/dev/stdout");
            EXPECT_EQ(toDevice.Status, 0) << toDevice.Err;
            EXPECT_EQ(toDevice.Out, expected);
        }
        {
            const std::string name = "pipe" + output.Extension;
            FifoReader reader(dir / name);
            const ToolRun toFifo = run(dir, name);
            EXPECT_EQ(toFifo.Status, 0) << toFifo.Err;
            EXPECT_EQ(reader.Take(), expected);
            EXPECT_TRUE(S_ISFIFO(ModeOf(dir / name)));
        }
        {
            const std::string name = "link" + output.Extension;
            fs::create_directory(dir / "data");
            WriteAll(dir / "data" / "real", "an earlier file");
            fs::create_symlink("data/real", dir / name);
            const ToolRun toLink = run(dir, name);
            EXPECT_EQ(toLink.Status, 0) << toLink.Err;
            EXPECT_TRUE(fs::is_symlink(dir / name));
            EXPECT_EQ(ReadAll(dir / "data" / "real"), expected);
        }
        {
            const std::string name = "private" + output.Extension;
            WriteAll(dir / name, "an earlier file");
            ::chmod((dir / name).c_str(), 0600);
            const ToolRun toPrivate = run(dir, name);
            EXPECT_EQ(toPrivate.Status, 0) << toPrivate.Err;
            EXPECT_EQ(ReadAll(dir / name), expected);
            EXPECT_EQ(ModeOf(dir / name) & 07777, 0600u);
        }
        {
            const std::string name =
                std::string(255 - output.Extension.size(), 'n') + output.Extension;
            const ToolRun toLongName = run(dir, name);
            EXPECT_EQ(toLongName.Status, 0) << toLongName.Err;
            EXPECT_EQ(ReadAll(dir / name), expected);
        }
        // A device node of our own, never one under /dev: it is written, not replaced.
        const std::string device = "null" + output.Extension;
        if (::mknod((dir / device).c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
            const ToolRun toDevice = run(dir, device);
            EXPECT_EQ(toDevice.Status, 0) << toDevice.Err;
            EXPECT_TRUE(S_ISCHR(ModeOf(dir / device)));
        }
        // Nothing else was made on the way: no temporary file is left.
        Arguments expectedNames = {"data", "link" + output.Extension,
                                   std::string(255 - output.Extension.size(), 'n') +
                                       output.Extension,
                                   "pipe" + output.Extension, "private" + output.Extension};
        if (fs::exists(dir / device)) {
            expectedNames.push_back(device);
        }
        std::sort(expectedNames.begin(), expectedNames.end());
        EXPECT_EQ(NamesIn(dir), expectedNames);
        EXPECT_EQ(NamesIn(dir / "data"), std::vector<std::string>{"real"});
    }
}

TEST(BatchOutputs, TheReportGoesToTheStandardOutputAndOnlyOneOutputCan) {
    const fs::path dir = FreshDirectory();
    if (DrawsPictures()) {
        const ToolRun report = RunTool({"--report", "-", Fixture("tiny3.cpt").string()}, dir);
        EXPECT_EQ(report.Status, 0) << report.Err;
        EXPECT_EQ(report.Out.rfind("%PDF-", 0), 0u);
        EXPECT_NE(report.Out.find("%%EOF", report.Out.size() - 8), std::string::npos);
    }

    const ToolRun both =
        RunTool({"--export", "-", "--plot", "-", Fixture("tiny3.cpt").string()}, dir);
    EXPECT_EQ(both.Status, 2);
    EXPECT_EQ(both.Out, "");
    EXPECT_EQ(
        both.Err,
        DrawsPictures()
            ? "korvelin-batch: --export and --plot name the same file -\n"
            : "korvelin-batch: --plot is not available in this build, which was made without Qt\n");
    // The spectrum table follows the printed Fourier lines, as the report does.
    const ToolRun spectrum =
        RunTool({"--fourier", "0", "2", "--spectrum", "-", Fixture("tiny3.cpt").string()}, dir);
    EXPECT_EQ(spectrum.Status, 0) << spectrum.Err;
    EXPECT_NE(spectrum.Out.find("E+0000\nk,frequency_hz,re_ns,im_ns,magnitude_ns\r\n"),
              std::string::npos)
        << spectrum.Out;
    // The settings record has no "-" of its own: a file of that name is written.
    const ToolRun settings =
        RunTool({"--export", "-", "--write-settings", "-", Fixture("tiny3.cpt").string()}, dir);
    EXPECT_EQ(settings.Status, 0) << settings.Err;
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"-"});
}

// A device takes what it is sent for good, so the files of the run are in place before it is
// written, whichever option names it first.
TEST(BatchOutputs, FilesAreFinalBeforeADeviceIsWritten) {
    const fs::path dir = FreshDirectory();
    const ToolRun run = RunTool(
        {"--export", "/dev/null", "--write-settings", "out.ini", Fixture("tiny3.cpt").string()},
        dir);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"out.ini"});
    EXPECT_EQ(fs::file_size(dir / "out.ini"), SettingsRecordSize);
}

// A run started with SIGHUP ignored (nohup, trap '' HUP) keeps ignoring it: a hang-up while
// it waits for a slow reader of its export does not end it.
TEST(BatchOutputs, ASignalTheCallerIgnoresStaysIgnored) {
    const fs::path dir = FreshDirectory();
    const fs::path fifo = dir / "export.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETPIPE_SZ, 4096); // smaller than the export, so that the run waits
    const std::string tool = KORVELIN_BATCH_TOOL;
    const std::string fixture = Fixture("large_600.cpt").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGHUP, SIG_IGN);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(tool.c_str(), tool.c_str(), "--export", fifo.c_str(), fixture.c_str(), nullptr);
        ::_exit(127);
    }
    pollfd waiting{reader, POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 20000), 1); // the run has begun its export
    ::kill(child, SIGHUP);
    ::fcntl(reader, F_SETFL, 0);
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) {
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(reader);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_GT(received.size(), 4096u);
    EXPECT_EQ(received.rfind("Korvelin\r\n", 0), 0u);
}

// A 256 KB file system of the test's own, mounted where the test runs as root.
class SmallDisk {
public:
    SmallDisk() : path_(FreshDirectory() / "disk") {
        fs::create_directory(path_);
        mounted_ = ::geteuid() == 0 &&
                   ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(path_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }
    const fs::path& Path() const { return path_; }

    // Fills the disk with one file until a single page of 4 KB is left.
    void Fill() const {
        const fs::path filler = path_ / "filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string page(4096, 'f');
        off_t size = 0;
        while (::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size())) {
            size += static_cast<off_t>(page.size());
        }
        ::ftruncate(fd, size - static_cast<off_t>(page.size()));
        ::close(fd);
    }
    void Empty() const { fs::remove(path_ / "filler"); }

private:
    fs::path path_;
    bool mounted_ = false;
};

// Every kind of output on a nearly full disk: it fails with exit 1 and its message, and the
// earlier file stays byte for byte with nothing beside it; with room it completes.
TEST(BatchOutputs, OnANearlyFullDiskEachOutputCompletesOrLeavesTheEarlierFile) {
    const SmallDisk disk;
    if (!disk.Mounted()) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    struct Case {
        std::string Option, Name, Message, Start, End;
    };
    const Case cases[] = {
        {"--export", "e.txt", "Cannot write. Full disk.", "Korvelin\r\n", "\r\n"},
        {"--plot", "p.png", "No space left on device", "\x89PNG", "IEND\xae\x42\x60\x82"},
        {"--plot", "p.svg", "No space left on device", "<?xml", "</svg>\n"},
        {"--report", "r.pdf", "No space left on device", "%PDF-", "%%EOF\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (AsksForPictures({c.Option}) && !DrawsPictures()) {
            continue;
        }
        const fs::path target = disk.Path() / c.Name;
        WriteAll(target, "an earlier file");
        const Arguments arguments = {c.Option, target.string(), Fixture("rise_mv.cpt").string()};
        disk.Fill();
        const ToolRun full = RunTool(arguments, FreshDirectory());
        EXPECT_EQ(full.Status, 1);
        EXPECT_NE(full.Err.find(c.Message), std::string::npos) << full.Err;
        EXPECT_EQ(ReadAll(target), "an earlier file");
        std::vector<std::string> names = {"filler", c.Name};
        std::sort(names.begin(), names.end());
        EXPECT_EQ(NamesIn(disk.Path()), names);
        disk.Empty();
        const ToolRun room = RunTool(arguments, FreshDirectory());
        EXPECT_EQ(room.Status, 0) << room.Err;
        const std::string written = ReadAll(target);
        EXPECT_EQ(written.rfind(c.Start, 0), 0u);
        EXPECT_EQ(written.substr(written.size() - c.End.size()), c.End);
        fs::remove(target);
    }
}

// One recording's table is one of its outputs: when it cannot be written, the export it
// came with is put back too.
TEST(BatchOutputs, TheTableOfOneRecordingIsWrittenWithItsOutputsOrNotAtAll) {
    const SmallDisk disk;
    if (!disk.Mounted()) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    const fs::path dir = FreshDirectory();
    const fs::path table = disk.Path() / "t.csv";
    WriteAll(dir / "e.txt", "an earlier export");
    WriteAll(table, "an earlier table");
    const Arguments arguments = {"--export", "e.txt", "--table", table.string(),
                                 Fixture("rise_mv.cpt").string()};
    disk.Fill();
    WriteAll(disk.Path() / "page", std::string(4096, 'p')); // not a byte left
    const ToolRun full = RunTool(arguments, dir);
    EXPECT_EQ(full.Status, 1);
    EXPECT_NE(full.Err.find("No space left on device"), std::string::npos) << full.Err;
    EXPECT_EQ(ReadAll(dir / "e.txt"), "an earlier export");
    EXPECT_EQ(ReadAll(table), "an earlier table");
    EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"e.txt"});
    disk.Empty();
    const ToolRun room = RunTool(arguments, dir);
    EXPECT_EQ(room.Status, 0) << room.Err;
    EXPECT_NE(ReadAll(dir / "e.txt"), "an earlier export");
    EXPECT_EQ(ReadAll(table).rfind("file,status,", 0), 0u);
}

// A signal in a run over many with a table: the recordings finished keep their outputs, the
// others write none, the table has every row, the message counts its rows not run, and the
// exit status is the signal's; with recordings running on four workers too. A signal the run
// was started ignoring (nohup) changes nothing: it goes on to the end.
TEST(BatchOutputs, AnInterruptedRunOverManyWritesTheTableOfWhatHappened) {
    const struct {
        int Signal;
        bool Ignored;
        int Jobs;
    } cases[] = {{SIGTERM, false, 1}, {SIGINT, false, 4}, {SIGHUP, true, 1}};
    constexpr int Count = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.Signal)) + (c.Ignored ? ", ignored" : "") + ", -j " +
                     std::to_string(c.Jobs));
        const fs::path dir = FreshDirectory();
        fs::create_directories(dir / "in");
        fs::create_directories(dir / "out");
        for (int k = 0; k < Count; ++k) {
            fs::copy_file(Fixture("large_600.cpt"),
                          dir / "in" / ("r" + std::to_string(1000 + k) + ".cpt"));
        }
        Environment interrupt;
        interrupt.Signal = c.Signal;
        interrupt.SignalWhenExists = dir / "out" / "r1002.txt";
        if (c.Ignored) {
            interrupt.IgnoredAtStart = {c.Signal};
        }
        const ToolRun run = RunTool(
            {"-j", std::to_string(c.Jobs), "--export", "out/{name}.txt", "--table", "t.tsv", "in"},
            dir, interrupt);
        std::istringstream table(ReadAll(dir / "t.tsv"));
        std::string line;
        std::getline(table, line);
        int rows = 0;
        int finished = 0;
        while (std::getline(table, line)) {
            const std::string name = line.substr(3, 8); // "in/r1234.cpt"
            const bool ok = line.find("\tok\t") != std::string::npos;
            SCOPED_TRACE(line);
            EXPECT_TRUE(ok || line.find("\tfailed" + std::string(19, '\t') +
                                        "not run: interrupted\t") != std::string::npos);
            EXPECT_EQ(fs::exists(dir / "out" / (name.substr(0, 5) + ".txt")), ok);
            finished += ok ? 1 : 0;
            ++rows;
        }
        EXPECT_EQ(rows, Count);
        // in, out, the table and its settings folder: nothing hidden is left.
        EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"in", "out", "t.settings", "t.tsv"}));
        if (c.Ignored) {
            EXPECT_EQ(run.Status, 0) << run.Err;
            EXPECT_EQ(finished, Count);
            continue;
        }
        EXPECT_EQ(run.Status, 128 + c.Signal);
        const std::string said = "korvelin-batch: interrupted by " +
                                 std::string(c.Signal == SIGINT ? "SIGINT" : "SIGTERM") + ": " +
                                 std::to_string(Count - finished) + " of " + std::to_string(Count) +
                                 " recordings not run\n";
        EXPECT_NE(run.Err.find(said), std::string::npos) << run.Err;
        EXPECT_GE(finished, c.Jobs == 1 ? 3 : 1);
        EXPECT_LT(finished, Count);
    }
}

struct InProcessRun {
    int Status;
    std::string Out, Err;
};

// RunBatch called as a library, as korvelin-batch calls it; or, for a run over many, RunCommand.
InProcessRun RunInProcess(const Arguments& arguments, bool overMany = false) {
    const batch::ParseOutcome parsed = batch::ParseCommandLine(arguments);
    EXPECT_TRUE(parsed.Ok) << parsed.Error;
    std::ostringstream out;
    std::ostringstream err;
    const int status = overMany ? batch::RunCommand(parsed.Options, nullptr, out, err)
                                : batch::RunBatch(parsed.Options, nullptr, out, err);
    return {status, out.str(), err.str()};
}

// Makes `run` with a link, a rename or a folder flush failing with `error`: at its first call,
// its second and so on, with unnamed temporary files and with named ones, until `check`, which
// looks at what the run left, says that it succeeded.
void FailEachReplacingCall(int error, const std::function<bool(const InProcessRun&)>& check,
                           const std::function<InProcessRun()>& run) {
    for (const bool unnamed : {true, false}) {
        for (const OutputCall call :
             {OutputCall::LinkAt, OutputCall::RenameAt, OutputCall::Fsync}) {
            for (int nth = 1;; ++nth) {
                SCOPED_TRACE(std::to_string(static_cast<int>(call)) + " " + std::to_string(nth) +
                             (unnamed ? " unnamed" : " named"));
                InProcessRun result{};
                {
                    const InjectedOutputFault fault({call, nth, error}, unnamed);
                    result = run();
                }
                if (check(result)) {
                    EXPECT_LT(InjectedOutputFault::Count(call), nth);
                    break;
                }
            }
        }
    }
}

// A table over many and the settings folder made for it, with a link, a rename or a flush
// failing at each of its calls: the run exits 1 and leaves neither the table nor the folder,
// not even empty.
TEST(BatchOutputs, ATableThatCannotBeWrittenLeavesNoSettingsFolder) {
    const fs::path dir = FreshDirectory();
    fs::create_directories(dir / "in");
    fs::copy_file(Fixture("tiny3.cpt"), dir / "in" / "a.cpt");
    fs::copy_file(Fixture("tiny3.cpt"), dir / "in" / "b.cpt");
    const Arguments arguments = {"--table", (dir / "t.csv").string(), (dir / "in").string()};
    FailEachReplacingCall(
        EIO,
        [&](const InProcessRun& result) {
            if (result.Status == 0) {
                EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"in", "t.csv", "t.settings"}));
                fs::remove_all(dir / "t.settings");
                fs::remove(dir / "t.csv");
                return true;
            }
            EXPECT_EQ(result.Status, 1);
            EXPECT_NE(result.Err.find(": Input/output error"), std::string::npos) << result.Err;
            EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"in"});
            return false;
        },
        [&] { return RunInProcess(arguments, true); });
}

// An export and a settings record over earlier ones, from a recording large enough for
// several write calls.
class TwoOutputs : public ::testing::Test {
protected:
    TwoOutputs() : dir_(FreshDirectory()) {
        WriteAll(dir_ / "out.txt", "an earlier export");
        WriteAll(dir_ / "out.ini", "an earlier record");
    }
    InProcessRun Run() const {
        return RunInProcess({"--export", (dir_ / "out.txt").string(), "--write-settings",
                             (dir_ / "out.ini").string(), Fixture("large_600.cpt").string()});
    }
    void ExpectEarlierFiles() const {
        EXPECT_EQ(NamesIn(dir_), (std::vector<std::string>{"out.ini", "out.txt"}));
        EXPECT_EQ(ReadAll(dir_ / "out.txt"), "an earlier export");
        EXPECT_EQ(ReadAll(dir_ / "out.ini"), "an earlier record");
    }
    void ExpectNewFiles() const {
        EXPECT_EQ(NamesIn(dir_), (std::vector<std::string>{"out.ini", "out.txt"}));
        EXPECT_EQ(ReadAll(dir_ / "out.txt").rfind("Korvelin\r\n", 0), 0u);
        EXPECT_GT(fs::file_size(dir_ / "out.txt"), 3 * 4096u); // several write calls
        EXPECT_EQ(fs::file_size(dir_ / "out.ini"), SettingsRecordSize);
    }
    fs::path dir_;
};

TEST_F(TwoOutputs, RunBatchCanBeCalledAnyNumberOfTimesInOneProcess) {
    for (int run = 0; run < 12; ++run) {
        SCOPED_TRACE(run);
        const InProcessRun result = Run();
        ASSERT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(result.Err, "");
    }
    ExpectNewFiles();
}

// A link, a rename or a folder flush failing at each of its calls: the run exits 1 naming the
// output, and the export already in place is put back.
TEST_F(TwoOutputs, AFailedReplacementPutsBackTheOnesBeforeIt) {
    FailEachReplacingCall(
        EACCES,
        [&](const InProcessRun& result) {
            if (result.Status == 0) {
                ExpectNewFiles();
                WriteAll(dir_ / "out.txt", "an earlier export");
                WriteAll(dir_ / "out.ini", "an earlier record");
                return true;
            }
            EXPECT_EQ(result.Status, 1);
            EXPECT_EQ(
                result.Err.rfind("korvelin-batch: Cannot write " + dir_.string() + "/out.", 0), 0u)
                << result.Err;
            EXPECT_NE(result.Err.find(": Permission denied\n"), std::string::npos) << result.Err;
            ExpectEarlierFiles();
            return false;
        },
        [&] { return Run(); });
}

// When the export in place cannot be put back either, its kept previous version is the only
// copy of the earlier file: it stays, and the message names it.
TEST_F(TwoOutputs, APreviousVersionThatCannotBePutBackIsKeptAndNamed) {
    const InjectedOutputFault fault({OutputCall::RenameAt, 2, EACCES, 0, true});
    const InProcessRun result = Run();
    EXPECT_EQ(result.Status, 1);
    const std::string kept = "the previous version is kept as ";
    const std::size_t at = result.Err.find(kept);
    ASSERT_NE(at, std::string::npos) << result.Err;
    const std::string keptPath =
        result.Err.substr(at + kept.size(), result.Err.find('\n', at) - at - kept.size());
    EXPECT_EQ(ReadAll(keptPath), "an earlier export");
    // A later run's removal of a killed run's files must not take the only copy.
    EXPECT_FALSE(IsWriterFileName(std::filesystem::path(keptPath).filename().string())) << keptPath;
}

// The folder of every output is flushed once all are in place, the first output's too: a
// failing flush of it fails the run and puts both back.
TEST_F(TwoOutputs, AFailedFolderFlushOfTheFirstOutputFailsTheRun) {
    const InjectedOutputFault fault({OutputCall::Fsync, 3, EIO}); // after the two files' own
    const InProcessRun result = Run();
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Err, "korvelin-batch: Cannot write " + (dir_ / "out.txt").string() +
                              ": Input/output error\n");
    ExpectEarlierFiles();
}

// SIGTERM at every call the writer makes, with the writes cut short as a slow disk cuts
// them: the process ends by the signal, and the folder holds the earlier files alone, also
// when the signal comes after the export has replaced its file; or, once both are in place
// and only the kept versions are being removed, the new files alone.
TEST_F(TwoOutputs, ASignalAtAnyPointLeavesAllEarlierFilesOrAllNewOnes) {
    for (const bool unnamed : {true, false}) {
        for (const OutputCall call :
             {OutputCall::OpenAt, OutputCall::Write, OutputCall::Fsync, OutputCall::Close,
              OutputCall::LinkAt, OutputCall::RenameAt, OutputCall::UnlinkAt}) {
            int calls = 0;
            {
                const InjectedOutputFault counting({call, 0, 0}, unnamed);
                ASSERT_EQ(Run().Status, 0);
                calls = InjectedOutputFault::Count(call);
            }
            WriteAll(dir_ / "out.txt", "an earlier export");
            WriteAll(dir_ / "out.ini", "an earlier record");
            for (int nth = 1; nth <= calls; ++nth) {
                SCOPED_TRACE(std::to_string(static_cast<int>(call)) + " " + std::to_string(nth) +
                             (unnamed ? " unnamed" : " named"));
                EXPECT_EXIT(
                    {
                        const InjectedOutputFault fault({call, nth, 0, SIGTERM}, unnamed);
                        Run();
                        std::_Exit(0);
                    },
                    ::testing::KilledBySignal(SIGTERM), "");
                if (ReadAll(dir_ / "out.txt") == "an earlier export") {
                    ExpectEarlierFiles();
                } else {
                    ExpectNewFiles();
                    WriteAll(dir_ / "out.txt", "an earlier export");
                    WriteAll(dir_ / "out.ini", "an earlier record");
                }
            }
        }
    }
}

} // namespace
} // namespace korvelin::batch_test
