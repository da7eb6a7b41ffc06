// The one writer of output files: regular files replaced whole or not at all, links,
// devices, FIFOs and sockets, modes and owners, long names and failing system calls; and
// several outputs written together, all or none.
#include "output/leftovers.h"
#include "output/output_file.h"
#include "output/output_registry.h"
#include "output/output_transaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/dir_entries.h"
#include "support/kit.h"
#include "support/output_faults.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;
using testing::InjectedOutputFault;
using testing::ModeOf;
using testing::NamesIn;
using testing::OutputCall;
using testing::TempDir;

using testing::ReadAll;

void WriteText(const fs::path& p, const std::string& text) {
    testing::WriteAll(p, text);
}

bool Write(const fs::path& p, const std::string& text, std::string& error) {
    return WriteFileAtomically(p, text.data(), text.size(), error);
}

TEST(OutputFile, NewAndReplacedFilesGetAllBytesAndNothingElseRemains) {
    TempDir dir;
    std::string error;
    const std::string big(300000, 'x');
    ASSERT_TRUE(Write(dir / "out.txt", "first", error)) << error;
    ASSERT_TRUE(Write(dir / "out.txt", big, error)) << error;
    EXPECT_EQ(ReadAll(dir / "out.txt"), big);
    ASSERT_TRUE(Write(dir / "empty.txt", "", error)) << error;
    EXPECT_EQ(fs::file_size(dir / "empty.txt"), 0u);
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"empty.txt", "out.txt"}));
}

TEST(OutputFile, ReplacedFileKeepsItsModeAndOwner) {
    TempDir dir;
    const fs::path path = dir / "private.ini";
    const bool root = ::geteuid() == 0;
    // The set-user-id, set-group-id and sticky bits too; giving the file back its owner
    // clears the first two, so the mode must be set after.
    for (const mode_t mode : {0600u, 02775u, 04755u, 01755u}) {
        SCOPED_TRACE(mode);
        WriteText(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        }
        std::string error;
        ASSERT_TRUE(Write(path, "new", error)) << error;
        struct stat s {};
        ASSERT_EQ(::stat(path.c_str(), &s), 0);
        EXPECT_EQ(s.st_mode & 07777, mode);
        if (root) {
            EXPECT_EQ(s.st_uid, 65534u);
            EXPECT_EQ(s.st_gid, 65534u);
        }
        fs::remove(path);
    }
    // A new file has what any new file gets: 0666 less the umask.
    const mode_t mask = ::umask(022);
    std::string error;
    ASSERT_TRUE(Write(dir / "new.txt", "new", error)) << error;
    ::umask(mask);
    EXPECT_EQ(ModeOf(dir / "new.txt") & 07777, 0644u);
}

// Renaming over a file needs only the folder's permission: a user who owns the folder but
// made the file read-only is refused, and the file stays. Root may write any file, so the
// writer runs in a child that has become an ordinary user.
TEST(OutputFile, AReadOnlyFileIsRefusedNotReplaced) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to become another user";
    }
    constexpr uid_t Nobody = 65534;
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const fs::path folder = dir / "home";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), Nobody, Nobody), 0);
    const fs::path path = folder / "out.txt";
    WriteText(path, "read only");
    ASSERT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Also where the temporary folder lies below one that user cannot enter.
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0 ||
            ::access(path.c_str(), R_OK) != 0) {
            std::_Exit(3);
        }
        std::string error;
        const bool written = Write(path, "replaced", error);
        std::_Exit(written ? 1 : error == "Permission denied" ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) {
        GTEST_SKIP() << "cannot become an ordinary user here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced, 2: another reason";
    EXPECT_EQ(ReadAll(path), "read only");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"out.txt"});
}

TEST(OutputFile, LinksAreFollowedAndStayLinks) {
    TempDir dir;
    fs::create_directory(dir / "data");
    WriteText(dir / "data" / "real.txt", "old");
    fs::create_symlink("data/real.txt", dir / "link.txt");
    fs::create_symlink("link.txt", dir / "link2.txt");
    fs::create_symlink("data/later.txt", dir / "dangling.txt");
    std::string error;
    ASSERT_TRUE(Write(dir / "link2.txt", "through two links", error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "link2.txt"));
    EXPECT_EQ(ReadAll(dir / "data" / "real.txt"), "through two links");
    ASSERT_TRUE(Write(dir / "dangling.txt", "made", error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.txt"));
    EXPECT_EQ(ReadAll(dir / "data" / "later.txt"), "made");
    // The temporary file was made beside the final target, not beside the link.
    EXPECT_EQ(NamesIn(dir / "data"), (std::vector<std::string>{"later.txt", "real.txt"}));
    fs::create_symlink("loop", dir / "loop");
    EXPECT_FALSE(Write(dir / "loop", "x", error));
    EXPECT_EQ(error, "Too many levels of symbolic links");
}

// As many links as the system follows in one name (40), and not one more.
TEST(OutputFile, LinkChainsAreFollowedAsFarAsTheSystemFollowsThem) {
    TempDir dir;
    WriteText(dir / "real.txt", "old");
    fs::create_symlink("real.txt", dir / "link1");
    for (int k = 2; k <= 41; ++k) {
        fs::create_symlink("link" + std::to_string(k - 1), dir / ("link" + std::to_string(k)));
    }
    for (const int links : {10, 40}) {
        SCOPED_TRACE(links);
        const fs::path first = dir / ("link" + std::to_string(links));
        ASSERT_EQ(ReadAll(first), ReadAll(dir / "real.txt")) << "the system follows the chain";
        std::string error;
        ASSERT_TRUE(Write(first, "through " + std::to_string(links), error)) << error;
        EXPECT_EQ(ReadAll(dir / "real.txt"), "through " + std::to_string(links));
        EXPECT_TRUE(fs::is_symlink(first));
    }
    std::string error;
    EXPECT_FALSE(Write(dir / "link41", "x", error));
    EXPECT_EQ(error, "Too many levels of symbolic links");
    EXPECT_EQ(ReadAll(dir / "real.txt"), "through 40");
}

// A name the program makes up itself is never followed: a link planted under it is replaced
// itself, and what it names stays as it was (or missing); put back, the link is a link again.
TEST(OutputTransaction, AProgramsOwnNameReplacesAPlantedLinkNeverItsTarget) {
    struct Case {
        std::string Name;
        testing::OutputFault Fault;
        bool Committed;
    };
    const std::vector<Case> cases = {
        {"replaced", {OutputCall::LinkAt, 0, 0}, true},
        // No hard links here: the kept version of the link is a copy of the link.
        {"kept as a copy", {OutputCall::LinkAt, 1, EPERM}, true},
        // The next output fails: the link is put back.
        {"put back", {OutputCall::LinkAt, 3, EIO}, false},
    };
    for (const Case& c : cases) {
        for (const bool dangling : {false, true}) {
            SCOPED_TRACE(c.Name + (dangling ? ", dangling" : ""));
            TempDir outside;
            TempDir dir;
            const fs::path target = outside / "victim";
            if (!dangling) {
                WriteText(target, "precious");
                fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read);
            }
            fs::create_symlink(target, dir / "record.ini");
            OutputTransaction outputs;
            std::string error;
            ASSERT_TRUE(outputs.Add(dir / "record.ini", "record", error, NamedBy::Program))
                << error;
            ASSERT_TRUE(outputs.Add(dir / "other.txt", "other", error)) << error;
            bool committed = false;
            {
                const InjectedOutputFault fault(c.Fault);
                committed = outputs.Commit(error);
            }
            EXPECT_EQ(committed, c.Committed) << error;
            EXPECT_EQ(fs::exists(target), !dangling);
            if (!dangling) {
                EXPECT_EQ(ReadAll(target), "precious");
            }
            EXPECT_EQ(NamesIn(outside.path()),
                      dangling ? std::vector<std::string>{} : std::vector<std::string>{"victim"});
            EXPECT_EQ(fs::is_symlink(dir / "record.ini"), !c.Committed);
            if (c.Committed) {
                EXPECT_EQ(ReadAll(dir / "record.ini"), "record");
                // A new file's mode, not the target's.
                const mode_t mask = ::umask(0);
                ::umask(mask);
                EXPECT_EQ(ModeOf(dir / "record.ini") & 0777, 0666 & ~mask);
                EXPECT_EQ(NamesIn(dir.path()),
                          (std::vector<std::string>{"other.txt", "record.ini"}));
            } else {
                EXPECT_EQ(fs::read_symlink(dir / "record.ini"), target);
                EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"record.ini"});
            }
        }
    }
}

// What the program names itself is a regular file or nothing: a FIFO or a folder under the
// name is refused, and so is a folder that is a link when the folder is the program's too.
TEST(OutputTransaction, AProgramsOwnNameRefusesWhatNoFileOfItsCanBe) {
    TempDir outside;
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.ini").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.ini");
    fs::create_symlink(outside.path(), dir / "linked");
    struct Case {
        fs::path Target;
        NamedBy Named;
        std::string Reason;
    };
    const std::vector<Case> cases = {
        {dir / "pipe.ini", NamedBy::Program, "it is not a regular file"},
        {dir / "folder.ini", NamedBy::Program, "Is a directory"},
        {dir / "linked" / "record.ini", NamedBy::ProgramAndFolder,
         "its folder is a symbolic link, which is not followed"},
    };
    for (const Case& c : cases) {
        OutputTransaction outputs;
        std::string error;
        EXPECT_FALSE(outputs.Add(c.Target, "record", error, c.Named));
        EXPECT_EQ(error, "Cannot write " + c.Target.string() + ": " + c.Reason);
    }
    EXPECT_EQ(NamesIn(outside.path()), std::vector<std::string>{});
    // A folder the user names through a link is followed, as any name the user gives.
    OutputTransaction outputs;
    std::string error;
    ASSERT_TRUE(outputs.Add(dir / "linked" / "record.ini", "record", error, NamedBy::Program));
    ASSERT_TRUE(outputs.Commit(error)) << error;
    EXPECT_EQ(ReadAll(outside / "record.ini"), "record");
}

TEST(OutputFile, FifoGetsTheBytesInPlace) {
    TempDir dir;
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadAll(fifo); });
    std::string error;
    const std::string bytes(200000, 'f'); // more than a pipe holds
    EXPECT_TRUE(Write(fifo, bytes, error)) << error;
    reader.join();
    EXPECT_EQ(received, bytes);
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"pipe"});
}

TEST(OutputFile, FifoWhoseReaderLeftGivesAnErrorNotASignal) {
    TempDir dir;
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        char c;
        in.read(&c, 1);
    });
    std::string error;
    EXPECT_FALSE(Write(fifo, std::string(1 << 20, 'f'), error));
    reader.join();
    EXPECT_EQ(error, "Broken pipe");
}

TEST(OutputFile, DeviceNodeIsWrittenInPlace) {
    TempDir dir;
    const fs::path node = dir / "null";
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "cannot make a device node here";
    }
    std::string error;
    EXPECT_TRUE(Write(node, "discarded", error)) << error;
    EXPECT_TRUE(S_ISCHR(ModeOf(node)));
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"null"});
}

// A socket's name goes into an address of 108 bytes with its ending NUL: a name of 107 bytes
// reaches the socket, one of 108 is refused. Both name the same socket, with more slashes.
TEST(OutputFile, SocketGetsTheBytes) {
    TempDir dir;
    const fs::path path = dir / "socket";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 2), 0);
    std::string received;
    std::thread reader([&] {
        for (int connection = 0; connection < 2; ++connection) {
            const int peer = ::accept(listener, nullptr, nullptr);
            char buffer[4096];
            for (ssize_t n; (n = ::read(peer, buffer, sizeof buffer)) > 0;) {
                received.append(buffer, static_cast<std::size_t>(n));
            }
            ::close(peer);
        }
    });
    const auto named = [&](std::size_t length) {
        std::string padded = dir.path().string();
        padded.resize(length - std::strlen("socket"), '/');
        return fs::path(padded + "socket");
    };
    ASSERT_LT(path.native().size(), 100u);
    std::string error;
    EXPECT_TRUE(Write(path, "to a socket", error)) << error;
    EXPECT_TRUE(Write(named(107), ", by 107 bytes", error)) << error;
    EXPECT_FALSE(Write(named(108), ", by 108 bytes", error));
    EXPECT_EQ(error, "File name too long");
    reader.join();
    ::close(listener);
    EXPECT_EQ(received, "to a socket, by 107 bytes");
}

// A device, FIFO or socket keeps nothing to put back: a close that fails after the bytes were
// sent is the write's failure.
TEST(OutputFile, AFailedCloseInPlaceIsAnError) {
    std::string error;
    const InjectedOutputFault fault({OutputCall::Close, 1, EIO});
    EXPECT_FALSE(Write("/dev/null", "discarded", error));
    EXPECT_EQ(error, "Input/output error");
}

TEST(OutputFile, FoldersAndUnwritableNamesAreRefusedAndNothingChanges) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    WriteText(dir / "plain", "keep");
    struct Case {
        fs::path Path;
        std::string Reason;
    };
    const Case cases[] = {
        {dir / "folder", "Is a directory"},
        {dir / "folder" / "", "Is a directory"},
        {dir / "missing" / "out.txt", "No such file or directory"},
        {dir / "plain" / "out.txt", "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        std::string error;
        EXPECT_FALSE(Write(c.Path, "x", error));
        EXPECT_EQ(error, c.Reason);
        EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"folder", "plain"}));
        EXPECT_TRUE(fs::is_empty(dir / "folder"));
    }
}

TEST(OutputFile, NamesUpToTheLimitWork) {
    TempDir dir;
    for (const std::size_t length : {std::size_t{232}, std::size_t{255}}) {
        const fs::path path = dir / std::string(length, 'n');
        std::string error;
        ASSERT_TRUE(Write(path, "first", error)) << length << ": " << error;
        ASSERT_TRUE(Write(path, "second", error)) << length << ": " << error;
        EXPECT_EQ(ReadAll(path), "second");
    }
    EXPECT_EQ(NamesIn(dir.path()).size(), 2u);
}

// Each failing call of a replacement, with unnamed and with named temporary files: the
// earlier file stays byte for byte, with its mode, and no other file appears.
TEST(OutputFile, AFailingCallKeepsTheEarlierFile) {
    struct Case {
        OutputCall Call;
        int Nth;
        int Error;
        const char* Reason;
    };
    const Case cases[] = {
        {OutputCall::Write, 1, ENOSPC, "No space left on device"},
        {OutputCall::Write, 2, ENOSPC, "No space left on device"}, // after a short write
        {OutputCall::Fsync, 1, EIO, "Input/output error"},
        {OutputCall::Close, 1, EIO, "Input/output error"},
        {OutputCall::LinkAt, 1, ENOSPC, "No space left on device"},
        {OutputCall::RenameAt, 1, EACCES, "Permission denied"},
    };
    for (const bool unnamed : {true, false}) {
        for (const Case& c : cases) {
            if (c.Call == OutputCall::LinkAt && !unnamed) {
                continue; // a named temporary file is never linked
            }
            SCOPED_TRACE(std::to_string(static_cast<int>(c.Call)) + " " + std::to_string(c.Nth) +
                         (unnamed ? " unnamed" : " named"));
            TempDir dir;
            const fs::path path = dir / "out.txt";
            WriteText(path, "the earlier export");
            ::chmod(path.c_str(), 0640);
            std::string error;
            {
                const InjectedOutputFault fault({c.Call, c.Nth, c.Error}, unnamed);
                // Large enough for a second write call when the first one is short.
                EXPECT_FALSE(Write(path, std::string(1 << 16, 'n'), error));
            }
            EXPECT_EQ(error, c.Reason);
            EXPECT_EQ(ReadAll(path), "the earlier export");
            EXPECT_EQ(ModeOf(path) & 07777, 0640u);
            EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out.txt"});
        }
    }
}

// Three outputs written together, two over earlier files and one new, with each kind of
// call failing at every count it reaches: either all three are new, or all are as before
// and nothing else is left in the folder.
TEST(OutputTransaction, AFailureAnywhereLeavesEveryTargetAsItWas) {
    const std::vector<std::string> before = {"a.txt", "c.png"};
    const std::vector<std::string> after = {"a.txt", "b.ini", "c.png"};
    for (const bool unnamed : {true, false}) {
        for (const OutputCall call :
             {OutputCall::OpenAt, OutputCall::Write, OutputCall::Fsync, OutputCall::Close,
              OutputCall::LinkAt, OutputCall::RenameAt}) {
            for (int nth = 1;; ++nth) {
                SCOPED_TRACE(std::to_string(static_cast<int>(call)) + " " + std::to_string(nth) +
                             (unnamed ? " unnamed" : " named"));
                TempDir dir;
                WriteText(dir / "a.txt", "old a");
                WriteText(dir / "c.png", "old c");
                std::string error;
                bool written = false;
                int calls = 0;
                {
                    const InjectedOutputFault fault({call, nth, EIO}, unnamed);
                    written = WriteOutputsTogether({{dir / "a.txt", "new a"},
                                                    {dir / "b.ini", "new b"},
                                                    {dir / "c.png", "new c"}},
                                                   error);
                    calls = InjectedOutputFault::Count(call);
                }
                if (written) {
                    EXPECT_LT(calls, nth); // the fault was never reached
                    EXPECT_EQ(NamesIn(dir.path()), after);
                    EXPECT_EQ(ReadAll(dir / "a.txt") + ReadAll(dir / "b.ini") +
                                  ReadAll(dir / "c.png"),
                              "new anew bnew c");
                    break;
                }
                EXPECT_EQ(error.rfind("Cannot write " + dir.path().string() + "/", 0), 0u) << error;
                EXPECT_NE(error.find(": Input/output error"), std::string::npos) << error;
                EXPECT_EQ(NamesIn(dir.path()), before);
                EXPECT_EQ(ReadAll(dir / "a.txt") + ReadAll(dir / "c.png"), "old aold c");
            }
        }
    }
}

// A hidden name found taken, by the link that names the new file or the one that keeps the
// old, is passed over for the next: the file is replaced and nothing else is left.
TEST(OutputTransaction, ATakenHiddenNameIsPassedOver) {
    for (const int nth : {1, 2}) {
        SCOPED_TRACE(nth);
        TempDir dir;
        WriteText(dir / "a.txt", "old a");
        std::string error;
        bool written = false;
        {
            const InjectedOutputFault fault({OutputCall::LinkAt, nth, EEXIST});
            written = WriteOutputsTogether({{dir / "a.txt", "new a"}}, error);
        }
        ASSERT_TRUE(written) << error;
        EXPECT_EQ(ReadAll(dir / "a.txt"), "new a");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
}

// A FIFO and /dev/null added before and between two files: a link or a rename failing at any
// of its calls puts the file already replaced back and leaves the FIFO without a byte, since
// what a device was sent cannot be taken back; when all succeed, the FIFO has its bytes.
TEST(OutputTransaction, DevicesAreWrittenOnlyOnceEveryFileIsInPlace) {
    for (const OutputCall call : {OutputCall::LinkAt, OutputCall::RenameAt}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::to_string(static_cast<int>(call)) + " " + std::to_string(nth));
            TempDir dir;
            WriteText(dir / "a.txt", "old a");
            WriteText(dir / "b.txt", "old b");
            ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
            const int reader = ::open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
            std::string error;
            bool written = false;
            {
                const InjectedOutputFault fault({call, nth, EIO});
                written = WriteOutputsTogether({{dir / "pipe", "to the pipe"},
                                                {dir / "a.txt", "new a"},
                                                {"/dev/null", "discarded"},
                                                {dir / "b.txt", "new b"}},
                                               error);
            }
            char received[64];
            const ssize_t got = ::read(reader, received, sizeof received);
            ::close(reader);
            const std::string sent(received, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
            if (written) {
                EXPECT_EQ(sent, "to the pipe");
                EXPECT_EQ(ReadAll(dir / "a.txt") + ReadAll(dir / "b.txt"), "new anew b");
                break;
            }
            EXPECT_EQ(sent, "");
            EXPECT_EQ(ReadAll(dir / "a.txt") + ReadAll(dir / "b.txt"), "old aold b");
            EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "pipe"}));
        }
    }
}

// A file system that keeps no modes answers fchmod with one of these: the file is replaced
// all the same. Any other failure of fchmod still refuses.
TEST(OutputFile, AFileSystemWithoutModesStillReplaces) {
    for (const int error : {ENOSYS, EOPNOTSUPP, EPERM, EIO}) {
        SCOPED_TRACE(error);
        TempDir dir;
        WriteText(dir / "out.txt", "the earlier export");
        std::string reason;
        bool written = false;
        {
            const InjectedOutputFault fault({OutputCall::Fchmod, 1, error});
            written = Write(dir / "out.txt", "the new export", reason);
        }
        EXPECT_EQ(written, error != EIO) << reason;
        EXPECT_EQ(ReadAll(dir / "out.txt"), written ? "the new export" : "the earlier export");
        EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out.txt"});
    }
}

// A removal goes with the outputs: done when all are written, undone when any fails.
TEST(OutputTransaction, ARemovalGoesWithTheOutputs) {
    for (const bool fails : {false, true}) {
        TempDir dir;
        WriteText(dir / "a.txt", "old a");
        WriteText(dir / "gone.txt", "old gone");
        OutputTransaction outputs;
        std::string error;
        ASSERT_TRUE(outputs.AddRemoval(dir / "gone.txt", error)) << error;
        ASSERT_TRUE(outputs.AddRemoval(dir / "missing.txt", error)) << error;
        ASSERT_TRUE(outputs.Add(dir / "a.txt", "new a", error)) << error;
        ASSERT_TRUE(outputs.Add(dir / "b.txt", "new b", error)) << error;
        bool committed = false;
        {
            // The removal renames first, a.txt second, b.txt is linked as a new file.
            const InjectedOutputFault fault({OutputCall::LinkAt, fails ? 3 : 0, EIO});
            committed = outputs.Commit(error);
        }
        EXPECT_EQ(committed, !fails) << error;
        if (fails) {
            EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"a.txt", "gone.txt"}));
            EXPECT_EQ(ReadAll(dir / "gone.txt") + ReadAll(dir / "a.txt"), "old goneold a");
        } else {
            EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"a.txt", "b.txt"}));
        }
    }
}

// The hidden files of a killed run are removed by the next run that writes into their
// folder, when their process is gone and they are this user's; the others stay.
TEST(OutputFile, HiddenFilesOfAKilledRunAreRemovedByTheNextWrite) {
    TempDir dir;
    const std::string gone = ".korvelin-" + std::to_string(1 << 30) + "-3"; // above any pid
    const std::string running = ".korvelin-" + std::to_string(::getppid()) + "-0";
    const std::string own = ".korvelin-" + std::to_string(::getpid()) + "-99";
    for (const std::string& name :
         {gone, running, own, std::string(".korvelin-x-1"), std::string(".korvelin-12-")}) {
        WriteText(dir / name, "a copy of an earlier file");
    }
    std::vector<std::string> kept = {".korvelin-12-", ".korvelin-x-1", own, running};
    if (::geteuid() == 0) {
        const std::string others = ".korvelin-" + std::to_string((1 << 30) + 1) + "-0";
        WriteText(dir / others, "another user's");
        ASSERT_EQ(::chown((dir / others).c_str(), 65534, 65534), 0);
        kept.push_back(others);
    }
    std::string error;
    ASSERT_TRUE(Write(dir / "out.txt", "new", error)) << error;
    kept.push_back("out.txt");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(NamesIn(dir.path()), kept);
    EXPECT_TRUE(IsWriterFileName(gone));
    EXPECT_FALSE(IsWriterFileName(".korvelin-12-"));
}

// A kept previous version that cannot be removed once all is in place is said, not left
// behind in silence.
TEST(OutputTransaction, AKeptVersionThatCannotBeRemovedIsSaid) {
    TempDir dir;
    WriteText(dir / "a.txt", "old a");
    std::string error;
    bool written = true;
    {
        const InjectedOutputFault fault({OutputCall::UnlinkAt, 1, EIO});
        written = WriteOutputsTogether({{dir / "a.txt", "new a"}}, error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadAll(dir / "a.txt"), "new a");
    const std::vector<std::string> names = NamesIn(dir.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(error, (dir / "a.txt").string() + " is written, but its previous version " +
                         (dir / names[0]).string() + " could not be removed: Input/output error");
}

// Every signal that ends the program from outside undoes the pending outputs first, as
// batch schedulers send them before a kill.
TEST(OutputRegistry, EveryTerminatingSignalUndoes) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
                             SIGXFSZ, SIGVTALRM, SIGPROF, SIGRTMIN + 3}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const fs::path temporary = dir / ".temporary";
        EXPECT_EXIT(
            {
                UndoPendingOutputsOnSignals();
                WriteText(temporary, "half written");
                const PendingOutput pending(PendingKind::Temporary, temporary.string());
                std::raise(signal);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(signal), "");
        EXPECT_TRUE(NamesIn(dir.path()).empty());
    }
}

// A target named twice keeps two previous versions, the second holding the first output's new
// bytes: only putting them back last to first ends with the bytes it had.
TEST(OutputTransaction, AFailedRunPutsBackLastToFirst) {
    TempDir dir;
    WriteText(dir / "x", "old x");
    WriteText(dir / "y", "old y");
    std::string error;
    {
        const InjectedOutputFault fault({OutputCall::RenameAt, 3, EIO});
        EXPECT_FALSE(WriteOutputsTogether(
            {{dir / "x", "first x"}, {dir / "x", "second x"}, {dir / "y", "new y"}}, error));
    }
    EXPECT_EQ(error, "Cannot write " + (dir / "y").string() + ": Input/output error");
    EXPECT_EQ(ReadAll(dir / "x"), "old x");
    EXPECT_EQ(ReadAll(dir / "y"), "old y");
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"x", "y"}));
}

// What a signal's undo does with a kept previous version: renamed back over its target, also
// when it is still a second name of the target itself; and where it cannot go back, kept,
// since it is then the only copy of the user's file.
TEST(OutputRegistry, UndoPutsBackAKeptVersionOrKeepsIt) {
    TempDir dir;
    WriteText(dir / "out.txt", "new");
    WriteText(dir / "kept", "old");
    fs::create_directory(dir / "linked");
    WriteText(dir / "linked" / "out.txt", "old");
    fs::create_hard_link(dir / "linked" / "out.txt", dir / "linked" / "kept");
    fs::create_directory(dir / "stuck");
    WriteText(dir / "stuck" / "kept", "old");
    fs::create_directories(dir / "stuck" / "out.txt" / "in the way");
    {
        const PendingOutput replaced(PendingKind::Previous, (dir / "kept").string(),
                                     (dir / "out.txt").string());
        const PendingOutput notYetReplaced(PendingKind::Previous,
                                           (dir / "linked" / "kept").string(),
                                           (dir / "linked" / "out.txt").string());
        const PendingOutput cannotGoBack(PendingKind::Previous, (dir / "stuck" / "kept").string(),
                                         (dir / "stuck" / "out.txt").string());
        UndoPendingOutputs();
    }
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"linked", "out.txt", "stuck"}));
    EXPECT_EQ(ReadAll(dir / "out.txt"), "old");
    EXPECT_EQ(NamesIn(dir / "linked"), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(ReadAll(dir / "linked" / "out.txt"), "old");
    EXPECT_EQ(NamesIn(dir / "stuck"), (std::vector<std::string>{"kept", "out.txt"}));
    EXPECT_EQ(ReadAll(dir / "stuck" / "kept"), "old");
}

} // namespace
} // namespace korvelin
