// Running korvelin-batch as a separate process, reading the vector manifest and its tables.
#include "batch_process.h"

#include "results/result_table.h"
#include "support/manifest_line.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <csignal>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvelin::batch_test {
namespace {

// The directory all of a test program's directories go into, removed when it ends.
struct TestRootDirectory {
    TestRootDirectory() {
        std::string pattern = (fs::temp_directory_path() / "korvelin-batch-test-XXXXXX").string();
        Path = ::mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
    }
    ~TestRootDirectory() {
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
    fs::path Path;
};

const fs::path& TestRoot() {
    static const TestRootDirectory root;
    return root.Path;
}

// What a child that could not become user 65534, or could not reach the tool or the run's
// folder as that user, exits with.
constexpr int NobodyCannotRun = 125;

// The tool as built, or the copy that KORVELIN_BATCH_TOOL names in the environment.
std::string BuiltTool() {
    const char* named = std::getenv("KORVELIN_BATCH_TOOL");
    return named != nullptr && *named != '\0' ? std::string(named)
                                              : std::string(KORVELIN_BATCH_TOOL);
}

// A copy of the tool that every user may run, for runs as user 65534: the build may lie below
// a folder that only its owner can enter, such as root's home. The copy is made once, in the
// test root, which every user may enter; empty when it cannot be made.
const std::string& ToolForNobody() {
    static const std::string copy = [] {
        std::error_code ec;
        const fs::path folder = TestRoot() / "tool";
        fs::create_directory(folder, ec);
        const fs::path tool = folder / fs::path(BuiltTool()).filename();
        fs::copy_file(BuiltTool(), tool, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            return std::string();
        }
        fs::permissions(TestRoot(), fs::perms::others_exec, fs::perm_options::add, ec);
        fs::permissions(folder,
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec, ec);
        fs::permissions(tool, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                        ec);
        return tool.string();
    }();
    return copy;
}

bool RunsAsNobody(const Environment& environment) {
    return environment.AsNobody && ::geteuid() == 0;
}

[[noreturn]] void ExecTool(const std::vector<std::string>& arguments, const fs::path& directory,
                           const Environment& environment, const fs::path& out,
                           const fs::path& err) {
    if (::chdir(directory.c_str()) != 0) {
        ::_exit(127);
    }
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0) {
        ::_exit(127);
    }
    std::string tool = RunsAsNobody(environment) ? ToolForNobody() : BuiltTool();
    if (RunsAsNobody(environment) &&
        (tool.empty() || ::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 ||
         ::setuid(65534) != 0 || ::access(tool.c_str(), X_OK) != 0 || ::access(".", X_OK) != 0)) {
        ::_exit(NobodyCannotRun);
    }
    for (const int signal : environment.IgnoredAtStart) {
        ::signal(signal, SIG_IGN);
    }
    for (const std::string& name : environment.Unset) {
        ::unsetenv(name.c_str());
    }
    for (const std::string& entry : environment.Set) {
        const std::size_t equals = entry.find('=');
        ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
    std::vector<char*> argv;
    argv.push_back(tool.data());
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    ::execv(tool.c_str(), argv.data());
    ::_exit(127);
}

} // namespace

bool DrawsPictures() {
    return KORVELIN_BATCH_PICTURES;
}

bool AsksForPictures(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return argument == "--plot" || argument == "--report";
    });
}

std::string RefusalFor(const std::vector<std::string>& arguments, const std::string& cause) {
    return AsksForPictures(arguments) && !DrawsPictures() ? "not available in this build" : cause;
}

ToolRun RunTool(const std::vector<std::string>& arguments, const fs::path& directory,
                const Environment& environment, const fs::path& output) {
    const fs::path capture = FreshDirectory();
    const fs::path out = output.empty() ? capture / "stdout" : output;
    const fs::path err = capture / "stderr";
    ToolRun run;
    if (RunsAsNobody(environment)) {
        ToolForNobody(); // made before the fork, so that every child finds it
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ExecTool(arguments, directory, environment, out, err);
    }
    int status = 0;
    bool reaped = false;
    const bool limited = environment.TimeLimit.count() > 0;
    const auto deadline = std::chrono::steady_clock::now() + environment.TimeLimit;
    while (child > 0 && (environment.Signal != 0 || limited) && !reaped) {
        reaped = ::waitpid(child, &status, WNOHANG) == child;
        if (!reaped && environment.Signal != 0 && fs::exists(environment.SignalWhenExists)) {
            ::kill(child, environment.Signal);
            break;
        }
        if (!reaped && limited && std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            break;
        }
        ::usleep(200);
    }
    if (child < 0 || (!reaped && ::waitpid(child, &status, 0) != child)) {
        return run;
    }
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.NobodyCannotRun = RunsAsNobody(environment) && run.Status == NobodyCannotRun;
    run.Out = output.empty() ? ReadAll(out) : std::string();
    run.Err = ReadAll(err);
    return run;
}

fs::path FreshDirectory() {
    static std::atomic<int> counter{0};
    const fs::path directory = TestRoot() / std::to_string(counter++);
    fs::create_directories(directory);
    return directory;
}

std::vector<std::string> FilesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        names.push_back(fs::relative(entry.path(), directory).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

fs::path Fixture(const std::string& name) {
    return fs::path(KORVELIN_FIXTURES) / "vectors" / name;
}

std::vector<Vector> Manifest() {
    std::vector<Vector> vectors;
    std::ifstream in(Fixture("manifest.jsonl"));
    for (std::string line; std::getline(in, line);) {
        const std::size_t open = line.find('[');
        const std::size_t close = line.find(']');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        const std::vector<std::string> head = testing::ManifestStrings(line.substr(0, open));
        vectors.push_back({head.at(1), testing::ManifestStrings(line.substr(open, close - open))});
    }
    return vectors;
}

std::vector<std::string> ArgumentsFor(const Vector& vector, const fs::path& outputDirectory) {
    std::vector<std::string> arguments = vector.Args;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--export" && i + 1 < arguments.size()) {
            arguments[i + 1] = (outputDirectory / arguments[i + 1]).string();
            ++i;
        } else if (arguments[i].ends_with(".cpt") || arguments[i].ends_with(".ini")) {
            arguments[i] = Fixture(arguments[i]).string();
        }
    }
    return arguments;
}

// The cells of a table, RFC 4180 quoting undone; lines end in CR LF.
std::vector<Row> ReadCsv(const std::string& text) {
    std::vector<Row> rows;
    Row row;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(cell));
            cell.clear();
        } else if (c == '\n') {
            row.push_back(std::move(cell));
            cell.clear();
            rows.push_back(std::move(row));
            row.clear();
        } else if (c != '\r') {
            cell += c;
        }
    }
    return rows;
}

std::string Cell(const Row& row, std::string_view column) {
    const auto at = std::find(ResultTableColumns.begin(), ResultTableColumns.end(), column);
    return row.at(static_cast<std::size_t>(at - ResultTableColumns.begin()));
}

} // namespace korvelin::batch_test
