// The names and texts failures are reported under, and how each report ends the program.
#include "app/failure_report.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <optional>
#include <stdexcept>
#include <variant>

#include "failure/failure.hpp"

namespace vantu {
namespace {

// Checks the way from a caught exception to the end of the program. describe_failure turns an
// exception pointer into a name and a text, startup_report and loop_report put these into a line,
// and report_failure and show_failure print such a line and exit with status 1. The first two
// steps are compared directly; the endings run in a child process, as they don't return.
TEST(DescribeFailure, OurKindsKeepTheirNamesAndOthersGetTheMatchingOne) {
    // The table takes its expected text from message() itself; the exact wording is pinned in
    // FailureReports below.
    const Io missing("openIn", "tiles.ppm", SysErr(ENOENT));
    struct Case {
        std::string name;
        std::exception_ptr failure;
        FailureText want;
    };
    // Some of these types derive from others in the table, and the more specific name must win:
    // bad_array_new_length is also a bad_alloc but reads as Size, and overflow_error is also a
    // runtime_error but reads as Overflow. The thrown int has no what() to quote, so it gets a
    // fixed text.
    const std::vector<Case> cases = {
        {"Pnm", std::make_exception_ptr(Pnm{}), {"Pnm", "Pnm"}},
        {"Io", std::make_exception_ptr(missing), {"Io", missing.message()}},
        {"Fail", std::make_exception_ptr(Fail("lost")), {"Fail", "Fail: lost"}},
        {"out_of_range",
         std::make_exception_ptr(std::out_of_range("at")),
         {"Subscript", "Subscript"}},
        {"length_error", std::make_exception_ptr(std::length_error("big")), {"Size", "Size"}},
        {"bad_array_new_length",
         std::make_exception_ptr(std::bad_array_new_length{}),
         {"Size", "Size"}},
        {"overflow_error",
         std::make_exception_ptr(std::overflow_error("o")),
         {"Overflow", "Overflow"}},
        {"bad_variant_access",
         std::make_exception_ptr(std::bad_variant_access{}),
         {"Match", "Match"}},
        {"bad_optional_access",
         std::make_exception_ptr(std::bad_optional_access{}),
         {"Match", "Match"}},
        {"bad_alloc", std::make_exception_ptr(std::bad_alloc{}), {"Fail", "Fail: out of memory"}},
        {"runtime_error",
         std::make_exception_ptr(std::runtime_error("boom")),
         {"Fail", "Fail: boom"}},
        {"not an exception", std::make_exception_ptr(42), {"Fail", "Fail: an unknown failure"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe_failure(c.failure), c.want) << c.name;
    }
}

// The startup line prints the text alone and ends in a newline. The loop line prints name and text
// around a slash and has no newline; the one seen on standard error is added when the notice is
// written.
TEST(FailureReports, TextsFollowTheirFixedShapes) {
    const Io missing("openIn", "tiles.ppm", SysErr(ENOENT));
    EXPECT_EQ(startup_report({missing.name(), missing.message()}),
              "unhandled exception: Io: openIn \"tiles.ppm\" failed with SysErr: No such file or "
              "directory [noent]\n");
    EXPECT_EQ(startup_report({"Nope", "Nope"}), "unhandled exception: Nope\n");
    EXPECT_EQ(loop_report({"Overflow", "Overflow"}), "Uncaught exception: Overflow / Overflow");
    EXPECT_EQ(loop_report({"Fail", "Fail: lost"}), "Uncaught exception: Fail / Fail: lost");
}

using FailureReportsDeathTest = ::testing::Test;

TEST_F(FailureReportsDeathTest, StartupFailuresEndWithStatusOne) {
    // The anchors make the pattern cover the child's whole standard error, so an extra line would
    // fail it too.
    EXPECT_EXIT(report_failure(std::make_exception_ptr(Pnm{})), ::testing::ExitedWithCode(1),
                "^unhandled exception: Pnm\n$");
}

// Status 1, not the normal end's 0: whoever started the game must be able to tell a failure
// from a quit.
TEST_F(FailureReportsDeathTest, LoopFailuresShowTheNoticeAndEndWithStatusOne) {
    // Without a display the notice lands on standard error, where the test can read it.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            show_failure(std::make_exception_ptr(std::out_of_range("at")));
        },
        ::testing::ExitedWithCode(1), "^Uncaught exception: Subscript / Subscript\n$");
}

}  // namespace
}  // namespace vantu
