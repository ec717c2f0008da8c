// The notice box: a desktop dialog program run directly, never through a shell.
#include "app/messagebox.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "app/signals.hpp"

namespace vantu {

namespace {

enum class Outcome { NotStarted, Dismissed, Failed };

// The signals that end the game: while a dialog is up they end the dialog too.
constexpr int passed_on[] = {SIGTERM, SIGINT, SIGHUP};

// How long a dialog may take to go once it has been passed a termination signal; one that ignores
// it is killed then, so that the game still ends at once.
constexpr long dialog_grace_ms = 300;
// Without a descriptor for the dialog's end, the wait looks this often whether it has gone.
constexpr int dialog_look_ms = 20;

// A signal handler reaches nothing but these: the dialog being waited for (0 when none), the
// last termination signal that arrived and the pipe that wakes the wait for the dialog (-1 when
// none). Lock-free atomics, so the handler may touch them.
std::atomic<pid_t> waited_dialog{0};
std::atomic<int> arrived_signal{0};
std::atomic<int> wake_write_end{-1};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// May run on any of the game's threads. Records first and looks for the dialog second, so that
// together with run_dialog's store-then-check no signal is lost while the dialog starts.
void pass_on(int signal_number) {
    const int saved_errno = errno;
    arrived_signal.store(signal_number);
    const pid_t dialog = waited_dialog.load();
    if (dialog > 0) {
        ::kill(dialog, signal_number);
    }
    if (const int wake = wake_write_end.load(); wake >= 0) {
        const char byte = 1;
        // Never blocks; a full pipe is awake already.
        while (::write(wake, &byte, 1) < 0 && errno == EINTR) {
        }
    }
    errno = saved_errno;
}

// While it lives, a termination signal goes on to the dialog instead of ending the game at once;
// the game then goes on to write its report. A signal the game was told to ignore stays ignored.
class PassingOn {
  public:
    PassingOn() {
        arrived_signal.store(0);
        struct sigaction action {};
        action.sa_handler = pass_on;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (std::size_t k = 0; k < std::size(passed_on); ++k) {
            ::sigaction(passed_on[k], nullptr, &previous_[k]);
            installed_[k] = previous_[k].sa_handler != SIG_IGN &&
                            ::sigaction(passed_on[k], &action, nullptr) == 0;
        }
    }
    PassingOn(const PassingOn&) = delete;
    PassingOn& operator=(const PassingOn&) = delete;
    ~PassingOn() {
        for (std::size_t k = 0; k < std::size(passed_on); ++k) {
            if (installed_[k]) {
                ::sigaction(passed_on[k], &previous_[k], nullptr);
            }
        }
    }
    bool interrupted() const { return arrived_signal.load() != 0; }

    // In the child between fork and exec: the signals this object passes on get their default
    // action back (an inherited ignore was never replaced, so it stays), so that one arriving
    // before exec ends the child instead of being passed on by nobody. Async-signal-safe.
    void undo_in_child() const {
        for (std::size_t k = 0; k < std::size(passed_on); ++k) {
            if (installed_[k]) {
                give_default_action(passed_on[k]);
            }
        }
    }

  private:
    struct sigaction previous_[std::size(passed_on)]{};
    bool installed_[std::size(passed_on)]{};
};

// The termination signals held back on this thread while it lives, so that none is taken here
// between fork and the moment the child is known (another thread may still take one and pass it
// on, which the order in run_dialog allows for). The child is born with them held back too.
class HoldingBack {
  public:
    HoldingBack() { hold_back_signals(passed_on, &previous_); }
    HoldingBack(const HoldingBack&) = delete;
    HoldingBack& operator=(const HoldingBack&) = delete;
    ~HoldingBack() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

  private:
    sigset_t previous_{};
};

// While it lives the game can wait for its child even when it was started with SIGCHLD ignored,
// under which the system reaps children itself and a wait finds none. The child gets the
// inherited action back.
class ChildrenKept {
  public:
    ChildrenKept() {
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        sigemptyset(&plain.sa_mask);
        changed_ = ::sigaction(SIGCHLD, nullptr, &previous_) == 0 &&
                   previous_.sa_handler == SIG_IGN && ::sigaction(SIGCHLD, &plain, nullptr) == 0;
    }
    ChildrenKept(const ChildrenKept&) = delete;
    ChildrenKept& operator=(const ChildrenKept&) = delete;
    ~ChildrenKept() { give_back(); }
    // Async-signal-safe, for the child between fork and exec too.
    void give_back() const {
        if (changed_) {
            ::sigaction(SIGCHLD, &previous_, nullptr);
        }
    }

  private:
    struct sigaction previous_ {};
    bool changed_ = false;
};

bool has_display() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            return true;
        }
    }
    return false;
}

// Where exec may find `program`: itself when it names a path, else each folder of PATH in turn.
std::vector<std::string> exec_candidates(const std::string& program) {
    if (program.find('/') != std::string::npos) {
        return {program};
    }
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::vector<std::string> candidates;
    for (std::size_t start = 0;;) {
        const std::size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end - start);
        candidates.push_back((folder.empty() ? "." : folder) + "/" + program);
        if (end == std::string::npos) {
            return candidates;
        }
        start = end + 1;
    }
}

// The child's side, between fork and exec: only async-signal-safe calls, since the game has
// other threads. Its own process group keeps a terminal's Ctrl-C for the game, which passes it
// on; the parent-death signal ends the dialog when the game is killed outright. Writes a byte to
// `report` when no candidate could be run.
[[noreturn]] void become_dialog(pid_t game, const std::vector<char*>& argv,
                                const std::vector<const char*>& candidates, int null_in,
                                int null_out, int report, const PassingOn& passing_on,
                                const ChildrenKept& children_kept) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != game) {
        ::_exit(127);  // the game died before the line above took effect
    }
    // Only with the game's handlers gone may the signals held back since fork arrive.
    passing_on.undo_in_child();
    children_kept.give_back();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // The dialog's own chatter must not mix with the game's lines on the standard streams.
    ::dup2(null_in, STDIN_FILENO);
    ::dup2(null_out, STDOUT_FILENO);
    ::dup2(null_out, STDERR_FILENO);
    for (const char* candidate : candidates) {
        ::execv(candidate, argv.data());
    }
    const char not_started = 1;
    // Should even this fail, the game reads no byte and takes the status 127 as a failed box.
    while (::write(report, &not_started, 1) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// The read end of the pipe pass_on writes to, made once and kept, so that a handler still running
// on another thread never writes to a descriptor that was closed; -1 when it could not be made.
int signal_wakeup() {
    static const int read_end = [] {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            return -1;
        }
        wake_write_end.store(ends[1]);
        return ends[0];
    }();
    return read_end;
}

long milliseconds_since(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1'000'000;
}

// Whether the child has ended, without reaping it.
bool has_ended(pid_t child) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT | WNOHANG) != 0) {
        if (errno != EINTR) {
            return true;  // no such child to wait for
        }
    }
    return info.si_pid == child;
}

// Waits for the child without reaping it first, so the signal handler never sees its number
// after it could belong to another process. Once a termination signal has been passed on, a
// dialog still there after the grace is killed with whatever it started. `wake` turns readable
// when a signal arrives.
int wait_for(pid_t child, int wake) {
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    timespec told{};
    bool told_seen = false;
    bool killed = false;
    while (!has_ended(child)) {
        int timeout_ms = ended >= 0 ? -1 : dialog_look_ms;
        if (arrived_signal.load() != 0 && !killed) {
            if (!told_seen) {
                clock_gettime(CLOCK_MONOTONIC, &told);
                told_seen = true;
            }
            const long left_ms = dialog_grace_ms - milliseconds_since(told);
            if (left_ms <= 0) {
                ::kill(-child, SIGKILL);  // its own process group
                ::kill(child, SIGKILL);
                killed = true;
            } else if (timeout_ms < 0 || left_ms < timeout_ms) {
                timeout_ms = static_cast<int>(left_ms);
            }
        }
        std::array<pollfd, 2> watched{{{ended, POLLIN, 0}, {wake, POLLIN, 0}}};
        static_cast<void>(::poll(watched.data(), watched.size(), timeout_ms));
        char sink[16];
        while (::read(wake, sink, sizeof sink) > 0) {
        }
    }
    if (ended >= 0) {
        ::close(ended);
    }
    waited_dialog.store(0);
    int status = -1;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return status;
}

// Runs the dialog and waits for it; a program missing from PATH is reported as not started.
Outcome run_dialog(const std::vector<std::string>& command) {
    if (command.empty()) {
        return Outcome::NotStarted;
    }
    // Everything the child needs is made here: after fork it may not allocate.
    std::vector<char*> argv;
    for (const std::string& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const std::vector<std::string> paths = exec_candidates(command.front());
    std::vector<const char*> candidates;
    for (const std::string& candidate : paths) {
        candidates.push_back(candidate.c_str());
    }

    const int null_in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int null_out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    int report[2] = {-1, -1};
    const bool ready = null_in >= 0 && null_out >= 0 && ::pipe2(report, O_CLOEXEC) == 0;
    const int wake = signal_wakeup();

    Outcome outcome = Outcome::NotStarted;
    if (ready) {
        const PassingOn passing_on;
        const ChildrenKept children_kept;
        const pid_t game = ::getpid();
        pid_t child = -1;
        {
            const HoldingBack holding_back;
            child = ::fork();
            if (child == 0) {
                become_dialog(game, argv, candidates, null_in, null_out, report[1], passing_on,
                              children_kept);
            }
            if (child > 0) {
                ::setpgid(child, child);  // as the child does, whichever runs first
                waited_dialog.store(child);
                if (const int early = arrived_signal.load(); early != 0) {
                    ::kill(child, early);
                }
            }
        }  // a signal held back on this thread reaches the handler now, which passes it on
        ::close(report[1]);
        report[1] = -1;
        if (child > 0) {
            // A successful exec closes the report unwritten.
            char not_started = 0;
            ssize_t got = 0;
            do {
                got = ::read(report[0], &not_started, 1);
            } while (got < 0 && errno == EINTR);
            const int status = wait_for(child, wake);
            // Once the game has been told to end, no other dialog is tried.
            if (passing_on.interrupted()) {
                outcome = Outcome::Failed;
            } else if (got == 1) {
                outcome = Outcome::NotStarted;
            } else {
                outcome = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::Dismissed
                                                                        : Outcome::Failed;
            }
        }
    }
    for (const int fd : {null_in, null_out, report[0], report[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    return outcome;
}

}  // namespace

std::vector<std::string> dialog_command(const std::string& program, const std::string& text) {
    if (program == "zenity") {
        return {program, "--info", "--title=message", "--text=" + text, "--no-markup"};
    }
    if (program == "kdialog") {
        return {program, "--title", "message", "--msgbox", text};
    }
    if (program == "xmessage") {
        // Return presses the one button, so the box can be dismissed from the keyboard.
        return {program, "-title", "message", "-center", "-default", "okay", text};
    }
    return {};
}

void messagebox(const std::string& text) {
    if (has_display()) {
        for (const char* program : dialog_programs) {
            const Outcome outcome = run_dialog(dialog_command(program, text));
            if (outcome == Outcome::Dismissed) {
                return;
            }
            if (outcome == Outcome::Failed) {
                break;
            }
        }
    }
    write_standard_error(text + "\n");
}

void write_standard_error(std::string_view text) {
    // A report to a pipe nobody reads is lost, but must not end the game by SIGPIPE before it
    // exits with its own status: the signal is held back during the write and then dropped.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t previous_mask;
    sigset_t already_pending;
    sigemptyset(&already_pending);
    const bool held = pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous_mask) == 0;
    sigpending(&already_pending);
    bool broken = false;
    while (!text.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            broken = errno == EPIPE;
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    if (held) {
        if (broken && sigismember(&already_pending, SIGPIPE) == 0) {
            const timespec now{0, 0};
            static_cast<void>(sigtimedwait(&pipe_signal, nullptr, &now));
        }
        pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
    }
}

}  // namespace vantu
