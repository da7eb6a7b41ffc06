// The fixture kit: temporary folders, whole files, processes and recordings.
#include "support/kit.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>

#include <csignal>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/cpt/experiment_file.h"
#include "output/output_file.h"

namespace korvelin::testing {
namespace {

namespace fs = std::filesystem;

// A new folder named after `stem` in the system's temporary folder; empty when none can be made.
fs::path MadeTemporaryFolder(const std::string& stem) {
    std::string pattern = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
    return ::mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
}

void RemoveFolder(const fs::path& folder) {
    if (folder.empty()) {
        return;
    }
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, ignored);
    fs::remove_all(folder, ignored);
}

// The folder FreshDirectory() makes its folders in, removed when the program ends.
const fs::path& ProgramFolder() {
    static const struct Folder {
        Folder() : Path(MadeTemporaryFolder("korvelin-test-run")) {}
        ~Folder() { RemoveFolder(Path); }
        fs::path Path;
    } folder;
    return folder.Path;
}

// What a child that could not become user 65534, or could not reach the program or the
// run's folder as that user, exits with.
constexpr int NobodyCannotRunStatus = 125;

bool RunsAsNobody(const ProcessEnvironment& environment) {
    return environment.AsNobody && ::geteuid() == 0;
}

// A copy of `program` that every user may run, for runs as user 65534: the build may lie
// below a folder that only its owner can enter, such as root's home. Each program is copied
// once, into the program folder, which every user may enter; empty when it cannot be.
std::string ProgramForNobody(const std::string& program) {
    static std::mutex lock;
    static std::map<std::string, std::string> copies;
    const std::lock_guard<std::mutex> held(lock);
    const auto known = copies.find(program);
    if (known != copies.end()) {
        return known->second;
    }
    std::error_code ec;
    const fs::path folder = FreshDirectory();
    const fs::path copy = folder / fs::path(program).filename();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing, ec);
    const fs::perms everyoneRuns =
        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec;
    if (!ec) {
        fs::permissions(ProgramFolder(), fs::perms::others_exec, fs::perm_options::add, ec);
        fs::permissions(folder, everyoneRuns, ec);
        fs::permissions(copy, everyoneRuns, ec);
    }
    return copies[program] = ec ? std::string() : copy.string();
}

[[noreturn]] void ExecProgram(std::string program, const std::vector<std::string>& arguments,
                              const fs::path& directory, const ProcessEnvironment& environment,
                              const fs::path& out, const fs::path& err) {
    if (::chdir(directory.c_str()) != 0) {
        ::_exit(127);
    }
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0) {
        ::_exit(127);
    }
    if (RunsAsNobody(environment) &&
        (program.empty() || ::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 ||
         ::setuid(65534) != 0 || ::access(program.c_str(), X_OK) != 0 ||
         ::access(".", X_OK) != 0)) {
        ::_exit(NobodyCannotRunStatus);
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
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv{program.data()};
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    ::execvp(program.c_str(), argv.data());
    ::_exit(127);
}

// Waits for `child`, sending the signal or SIGKILL that `environment` asks for; false when
// it cannot be waited for.
bool WaitFor(pid_t child, const ProcessEnvironment& environment, int& status) {
    bool reaped = false;
    const bool limited = environment.TimeLimit.count() > 0;
    const auto deadline = std::chrono::steady_clock::now() + environment.TimeLimit;
    while ((environment.Signal != 0 || limited) && !reaped) {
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
    return reaped || ::waitpid(child, &status, 0) == child;
}

} // namespace

TempDir::TempDir() : path_(MadeTemporaryFolder("korvelin-test")) {}

TempDir::~TempDir() {
    RemoveFolder(path_);
}

fs::path FreshDirectory() {
    static std::atomic<int> counter{0};
    const fs::path directory = ProgramFolder() / std::to_string(counter++);
    fs::create_directories(directory);
    return directory;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    const std::string bytes = ReadAll(path);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void WriteAll(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    WriteAll(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

ProcessRun RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const fs::path& directory, const ProcessEnvironment& environment,
                      const fs::path& output) {
    const fs::path capture = environment.Quiet ? fs::path() : FreshDirectory();
    const fs::path out = environment.Quiet ? fs::path("/dev/null")
                         : output.empty()  ? capture / "stdout"
                                           : output;
    const fs::path err = environment.Quiet ? fs::path("/dev/null") : capture / "stderr";
    // Made before the fork, so that every child finds it.
    const std::string runs = RunsAsNobody(environment) ? ProgramForNobody(program) : program;
    ProcessRun run;
    const pid_t child = ::fork();
    if (child == 0) {
        ExecProgram(runs, arguments, directory, environment, out, err);
    }
    int status = 0;
    if (child < 0 || !WaitFor(child, environment, status)) {
        return run;
    }
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.NobodyCannotRun = RunsAsNobody(environment) && run.Status == NobodyCannotRunStatus;
    if (!environment.Quiet) {
        run.Out = output.empty() ? ReadAll(out) : std::string();
        run.Err = ReadAll(err);
    }
    return run;
}

fs::path WriteRecording(const fs::path& path, std::span<const Sample> samples,
                        const ExperimentHeader& header) {
    const std::vector<std::uint8_t> bytes = EncodeExperimentFile(samples, header);
    std::string error;
    return WriteFileAtomically(path, bytes.data(), bytes.size(), error) ? path : fs::path();
}

} // namespace korvelin::testing
