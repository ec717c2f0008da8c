// Failure kinds: their names and the one rule their message texts follow.
#include "assets/failure.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vantu {
namespace {

// Holds copies of the texts, since the caught failure is gone once its handler has ended.
struct Thrown {
    std::string name;
    std::string message;
};

// Catches through the common base, as start-up does, so a kind that escapes it would fail here.
Thrown catch_failure(const std::function<void()>& raise) {
    try {
        raise();
    } catch (const Failure& failure) {
        // Placed here, the check that what() and message() agree covers every failure the tests
        // catch through this helper.
        EXPECT_STREQ(failure.what(), failure.message().c_str());
        return {failure.name(), failure.message()};
    }
    // ADD_FAILURE records the fault without leaving the function, so an empty result is still
    // returned and the caller's own comparisons run on it.
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

// Hides the kind behind one callable type, so kinds of different C++ types fit in a single table.
// Kind must be constructible without arguments.
template <typename Kind>
std::function<void()> raise_plain() {
    return [] { throw Kind(); };
}

// These kinds carry no detail, so the message is the bare name with no colon after it.
TEST(Failure, PlainKindsGiveTheirName) {
    const std::vector<std::pair<std::string, std::function<void()>>> kinds = {
        {"Pnm", raise_plain<Pnm>()},
        {"Nope", raise_plain<Nope>()},
        {"Overflow", raise_plain<Overflow>()},
        {"Subscript", raise_plain<Subscript>()},
        {"Size", raise_plain<Size>()},
        {"Match", raise_plain<Match>()},
        {"Chr", raise_plain<Chr>()},
        {"Div", raise_plain<Div>()},
        {"ClosedStream", raise_plain<ClosedStream>()},
    };
    for (const auto& [name, raise] : kinds) {
        const Thrown thrown = catch_failure(raise);
        EXPECT_EQ(thrown.name, name);
        EXPECT_EQ(thrown.message, name);
    }
}

TEST(Failure, FailPrefixesItsText) {
    const Thrown thrown = catch_failure([] { throw Fail("no tiles left"); });
    EXPECT_EQ(thrown.name, "Fail");
    EXPECT_EQ(thrown.message, "Fail: no tiles left");
    // An empty text still leaves the prefix with its colon and space; the message does not shrink
    // to the bare name.
    EXPECT_EQ(catch_failure([] { throw Fail(""); }).message, "Fail: ");
}

TEST(Failure, SysErrGivesSystemTextAndErrnoName) {
    const Thrown missing = catch_failure([] { throw SysErr(ENOENT); });
    EXPECT_EQ(missing.name, "SysErr");
    // The name in brackets is the errno name in lower case without its E, here ENOENT as "noent".
    EXPECT_EQ(missing.message, "SysErr: No such file or directory [noent]");
    EXPECT_EQ(SysErr(EACCES).error(), EACCES);

    // An unlisted number still carries the system's own text.
    const int unlisted = 4321;
    // The expected text comes from strerror at run time because C libraries word unknown numbers
    // differently. Only the "<UNKNOWN>" part is fixed.
    EXPECT_EQ(SysErr(unlisted).message(),
              std::string("SysErr: ") + std::strerror(unlisted) + " [<UNKNOWN>]");
}

// E2BIG is the exception to the naming rule: dropping its E would give "2big", but the expected
// name is "toobig". The last three rows show that zero, a negative number and even a genuine errno
// such as ECONNREFUSED all fall back to "<UNKNOWN>".
TEST(Failure, ErrnoNamesAreThePosixNamesWithoutTheirE) {
    const std::vector<std::pair<int, std::string>> names = {
        {EACCES, "acces"},
        {EAGAIN, "again"},
        {EBADF, "badf"},
        {EBADMSG, "badmsg"},
        {EBUSY, "busy"},
        {ECANCELED, "canceled"},
        {ECHILD, "child"},
        {EDEADLK, "deadlk"},
        {EDOM, "dom"},
        {EEXIST, "exist"},
        {EFAULT, "fault"},
        {EFBIG, "fbig"},
        {EINPROGRESS, "inprogress"},
        {EINTR, "intr"},
        {EINVAL, "inval"},
        {EIO, "io"},
        {EISDIR, "isdir"},
        {ELOOP, "loop"},
        {EMFILE, "mfile"},
        {EMLINK, "mlink"},
        {EMSGSIZE, "msgsize"},
        {ENAMETOOLONG, "nametoolong"},
        {ENFILE, "nfile"},
        {ENODEV, "nodev"},
        {ENOENT, "noent"},
        {ENOEXEC, "noexec"},
        {ENOLCK, "nolck"},
        {ENOMEM, "nomem"},
        {ENOSPC, "nospc"},
        {ENOSYS, "nosys"},
        {ENOTDIR, "notdir"},
        {ENOTEMPTY, "notempty"},
        {ENOTSUP, "notsup"},
        {ENOTTY, "notty"},
        {ENXIO, "nxio"},
        {EPERM, "perm"},
        {EPIPE, "pipe"},
        {ERANGE, "range"},
        {EROFS, "rofs"},
        {ESPIPE, "spipe"},
        {ESRCH, "srch"},
        {E2BIG, "toobig"},
        {EXDEV, "xdev"},
        {0, "<UNKNOWN>"},
        {-1, "<UNKNOWN>"},
        {ECONNREFUSED, "<UNKNOWN>"},
    };
    for (const auto& [error, name] : names) {
        // The number is printed because several rows share the name "<UNKNOWN>", which alone would
        // not tell which one failed.
        EXPECT_EQ(errno_name(error), name) << "error " << error;
    }
}

// The message nests the cause's complete text, its own "SysErr: " prefix included, after the stage
// and the quoted file name.
TEST(Failure, IoNamesStageFileAndCause) {
    const Thrown thrown = catch_failure([] { throw Io("openIn", "tiles.ppm", SysErr(ENOENT)); });
    EXPECT_EQ(thrown.name, "Io");
    EXPECT_EQ(thrown.message,
              "Io: openIn \"tiles.ppm\" failed with SysErr: No such file or directory [noent]");

    // The cause stays a SysErr with its number, so a handler can test for EIO without taking the
    // message apart.
    const Io io("closeIn", "vemo.ppm", SysErr(EIO));
    EXPECT_EQ(io.function(), "closeIn");
    EXPECT_EQ(io.file(), "vemo.ppm");
    EXPECT_EQ(io.cause().error(), EIO);
    EXPECT_EQ(io.cause().message(), "SysErr: Input/output error [io]");
}

}  // namespace
}  // namespace vantu
