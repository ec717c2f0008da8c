// Every ending of the game while its clock ticks every millisecond, run as programs of their own:
// each must end with its own status and its whole output, and run no library's destructor.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/sanitizers.hpp"

extern char** environ;

namespace {

using vantu::kit::built_with_asan;

// Generous for a loaded machine: a run takes a few tens of milliseconds.
constexpr auto deadline = std::chrono::seconds(120);
constexpr int runs_per_ending = 8;
const std::string printed = "ticked\nending\n";

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One run of the probe: how it ended and what it wrote.
struct ProbeRun {
    std::string ending;
    int wait_status = 0;
    std::string out;
    std::string err;
    pid_t pid = -1;  // while it runs
};

// How a run ended and what it wrote, in one line to compare.
std::string describe(const ProbeRun& run) {
    std::string how;
    if (WIFSIGNALED(run.wait_status)) {
        how = "killed by signal " + std::to_string(WTERMSIG(run.wait_status));
    } else {
        how = "status " + std::to_string(WEXITSTATUS(run.wait_status));
    }
    return run.ending + ": " + how + "; stdout \"" + run.out + "\"; stderr \"" + run.err + "\"";
}

// A fresh folder for the runs' outputs, removed with everything in it.
class Scratch {
  public:
    Scratch() {
        std::string name = (std::filesystem::temp_directory_path() / "ending-XXXXXX").string();
        if (mkdtemp(name.data()) != nullptr) {
            path_ = name;
        }
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Starts the probe once for each name in `endings`, all at once beside one another, each with the
// slow library, and waits for every one of them; a run past the deadline is killed, and shows
// as killed.
std::vector<ProbeRun> run_all(const std::vector<std::string>& endings) {
    const Scratch scratch;
    std::vector<ProbeRun> runs;
    for (std::size_t i = 0; i < endings.size(); ++i) {
        ProbeRun run;
        run.ending = endings[i];
        const std::string out = (scratch.path() / (std::to_string(i) + ".out")).string();
        const std::string err = (scratch.path() / (std::to_string(i) + ".err")).string();
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string probe = VANTU_ENDING_PROBE;
        std::string library = VANTU_SLOW_UNLOAD;
        std::vector<char*> argv = {probe.data(), run.ending.data(), library.data(), nullptr};
        const int failed =
            posix_spawn(&run.pid, probe.c_str(), &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        EXPECT_EQ(failed, 0) << "cannot start " << probe;
        if (failed == 0) {
            runs.push_back(run);
        }
    }
    const auto until = std::chrono::steady_clock::now() + deadline;
    std::size_t waiting = runs.size();
    while (waiting > 0) {
        for (ProbeRun& run : runs) {
            if (run.pid > 0 && waitpid(run.pid, &run.wait_status, WNOHANG) == run.pid) {
                run.pid = 0;
                --waiting;
            }
        }
        if (waiting > 0 && std::chrono::steady_clock::now() > until) {
            for (ProbeRun& run : runs) {
                if (run.pid > 0) {
                    kill(run.pid, SIGKILL);
                    waitpid(run.pid, &run.wait_status, 0);
                    run.pid = 0;
                }
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        runs[i].out = read_file(scratch.path() / (std::to_string(i) + ".out"));
        runs[i].err = read_file(scratch.path() / (std::to_string(i) + ".err"));
    }
    return runs;
}

struct Ending {
    std::string name;
    int status;
    std::string report;  // on standard error
};

// The clock's thread keeps running to the very end. A normal exit would unload the libraries
// under it, SDL's first, and a tick in that moment would run into what was torn down: a crash
// at quit. The slow library widens that moment from microseconds to a second, so the crash, or
// its destructor's line, would show in every run.
TEST(Ending, EachEndingKeepsItsStatusAndOutputAndUnloadsNothingUnderTheClock) {
    const std::vector<Ending> endings = {
        {"quit", 0, ""},
        {"startup-failure", 1, "unhandled exception: Nope\n"},
        {"loop-failure", 1, "Uncaught exception: Nope / Nope\n"},
    };
    std::vector<std::string> names;
    for (const Ending& ending : endings) {
        names.insert(names.end(), runs_per_ending, ending.name);
    }
    const std::vector<ProbeRun> runs = run_all(names);
    ASSERT_EQ(runs.size(), names.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Ending& want = endings[i / runs_per_ending];
        const ProbeRun wanted{want.name, W_EXITCODE(want.status, 0), printed, want.report};
        EXPECT_EQ(describe(runs[i]), describe(wanted));
    }
}

// Ending at once skips the leak check that a normal exit runs in the sanitizer build; the ending
// must run it itself, or leaks would pass unseen from then on.
TEST(Ending, TheSanitizerBuildStillChecksForLeaksAtTheEnd) {
    if (!built_with_asan) {
        GTEST_SKIP() << "only the sanitizer build checks for leaks";
    }
    const std::vector<ProbeRun> runs = run_all({"leak", "quit"});
    ASSERT_EQ(runs.size(), 2U);
    const ProbeRun& leak = runs[0];
    EXPECT_FALSE(WIFEXITED(leak.wait_status) && WEXITSTATUS(leak.wait_status) == 0)
        << describe(leak);
    EXPECT_NE(leak.err.find("LeakSanitizer: detected memory leaks"), std::string::npos)
        << describe(leak);
    EXPECT_NE(leak.err.find("lose_a_block"), std::string::npos) << describe(leak);
    EXPECT_EQ(describe(runs[1]), describe({"quit", 0, printed, ""}));
}

}  // namespace
