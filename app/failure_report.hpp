// How the program ends on a failure: the two reports and the names they give to failures.
#pragma once

#include <exception>
#include <string>

namespace vantu {

// What a report says about a failure: the kind's name and its message text.
struct FailureText {
    std::string name;
    std::string message;
    friend bool operator==(const FailureText&, const FailureText&) = default;
};

// Our own failures as they are; standard library failures under the matching kind
// (std::out_of_range is Subscript, ...), and anything else as Fail.
FailureText describe_failure(const std::exception_ptr& failure);

// "unhandled exception: ", the message text and a line feed.
std::string startup_report(const FailureText& failure);

// "Uncaught exception: ", the name, " / " and the message text.
std::string loop_report(const FailureText& failure);

// A failure before the event loop: the start-up report on standard error in one piece, with the
// lines of `cause` (a limit that left the start too little, see start_limits) after it, then
// status 1.
[[noreturn]] void report_failure(const std::exception_ptr& failure, const std::string& cause = {});

// A failure out of the event loop: the loop report in the notice box, then, once it is
// dismissed, status 1, so whoever started the game can tell a failure from a quit.
[[noreturn]] void show_failure(const std::exception_ptr& failure);

// The normal end: every output stream flushed, then status 0 at once, with no library's destructor
// run under the clock's thread, which ticks to the very end.
[[noreturn]] void end_program();

}  // namespace vantu
