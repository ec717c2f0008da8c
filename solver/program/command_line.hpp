// vantu-solve's command line: its options, read with getopt_long, and their one-line errors.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vantu::solve {

// The program's exit statuses.
inline constexpr int status_done = 0;
inline constexpr int status_failed = 1;
inline constexpr int status_usage = 2;
inline constexpr int status_interrupted = 130;

// A bad command line: `text` is the one line that says what is wrong.
struct UsageError {
    std::string text;
};

enum class Mode { Search, From, Review, Check };

struct Command {
    Mode mode = Mode::Search;
    const char* mode_flag = nullptr;
    std::optional<double> seconds;
    unsigned threads = 0;
    std::size_t width = 0;
    bool json = false;
    std::string moves;
};

// The command line read, or UsageError. --help and --version print their text and end the
// program with status 0 here.
Command parse_command_line(int argc, char** argv);

}  // namespace vantu::solve
