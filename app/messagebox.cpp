// The notice box: a desktop dialog program run directly, never through a shell.
#include "app/messagebox.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace vantu {

namespace {

enum class Outcome { NotStarted, Dismissed, Failed };

bool has_display() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            return true;
        }
    }
    return false;
}

// Runs the dialog and waits for it; a program missing from PATH is reported as not started.
Outcome run_dialog(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return Outcome::NotStarted;
    }
    // The dialog's own chatter must not mix with the game's lines on the standard streams.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return Outcome::NotStarted;
    }

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return Outcome::Failed;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::Dismissed : Outcome::Failed;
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
    while (!text.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace vantu
