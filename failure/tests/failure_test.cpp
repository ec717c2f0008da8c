// Failure kinds: their names and the one rule their message texts follow.
#include "failure/failure.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantu {
namespace {

// Throws each failure kind and compares its name and message text with literal expectations. Most
// cases hand a throwing callable to catch_failure, which copies both strings out of the exception
// into a Thrown, so they can be checked after the exception is gone. Accessors of SysErr and Io
// are read from objects built directly. The errno table is checked against names derived from the
// macros themselves.
struct Thrown {
    std::string name;
    std::string message;
};

// Catches through the common base, as start-up does, so a kind that escapes it would fail here.
Thrown catch_failure(const std::function<void()>& raise) {
    try {
        raise();
    } catch (const Failure& failure) {
        // Both accessors must give the same text, since callers may use either one.
        EXPECT_STREQ(failure.what(), failure.message().c_str());
        return {failure.name(), failure.message()};
    }
    // Reached only if raise returned normally. ADD_FAILURE records the failure without leaving the
    // function, so an empty Thrown still has to be returned.
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

// Wraps the throw of one kind in a callable, so that different types fit into one list. Kind must
// be default constructible.
template <typename Kind>
std::function<void()> raise_plain() {
    return [] { throw Kind(); };
}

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
    // An empty text still keeps the prefix with its trailing space.
    EXPECT_EQ(catch_failure([] { throw Fail(""); }).message, "Fail: ");
}

TEST(Failure, SysErrGivesSystemTextAndErrnoName) {
    const Thrown missing = catch_failure([] { throw SysErr(ENOENT); });
    EXPECT_EQ(missing.name, "SysErr");
    // The middle part is strerror's wording, which depends on the C library and the locale.
    EXPECT_EQ(missing.message, "SysErr: No such file or directory [noent]");
    EXPECT_EQ(SysErr(EACCES).error(), EACCES);

    // An unlisted number still carries the system's own text.
    const int unlisted = 4321;
    // The expectation asks strerror too, because the wording for an unknown number differs between
    // systems.
    EXPECT_EQ(SysErr(unlisted).message(),
              std::string("SysErr: ") + std::strerror(unlisted) + " [<UNKNOWN>]");
}

// The expected name comes from the macro's own spelling, lower case without its E, so a
// misspelt row in the table of failure.cpp cannot be copied into the expectation.
std::string name_from_macro(std::string_view macro) {
    std::string name;
    // Skipping the first character drops the E, so "ENOENT" becomes "noent". The cast to unsigned
    // char is needed because tolower is undefined for negative values other than EOF.
    for (const char c : macro.substr(1)) {
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

// The # operator takes the argument's spelling before it is expanded, so ENOENT yields its number
// first and "ENOENT" second. Wrapping this in another macro would expand the argument too early
// and stringify the number instead.
#define VANTU_NAMED_ERRNO(macro) \
    { macro, name_from_macro(#macro) }

TEST(Failure, ErrnoNamesAreThePosixNamesWithoutTheirE) {
    // A row added to the table in failure.cpp needs an entry here as well, or its name goes
    // unchecked.
    const std::vector<std::pair<int, std::string>> names = {
        VANTU_NAMED_ERRNO(EACCES),
        VANTU_NAMED_ERRNO(EAGAIN),
        VANTU_NAMED_ERRNO(EBADF),
        VANTU_NAMED_ERRNO(EBADMSG),
        VANTU_NAMED_ERRNO(EBUSY),
        VANTU_NAMED_ERRNO(ECANCELED),
        VANTU_NAMED_ERRNO(ECHILD),
        VANTU_NAMED_ERRNO(EDEADLK),
        VANTU_NAMED_ERRNO(EDOM),
        VANTU_NAMED_ERRNO(EEXIST),
        VANTU_NAMED_ERRNO(EFAULT),
        VANTU_NAMED_ERRNO(EFBIG),
        VANTU_NAMED_ERRNO(EINPROGRESS),
        VANTU_NAMED_ERRNO(EINTR),
        VANTU_NAMED_ERRNO(EINVAL),
        VANTU_NAMED_ERRNO(EIO),
        VANTU_NAMED_ERRNO(EISDIR),
        VANTU_NAMED_ERRNO(ELOOP),
        VANTU_NAMED_ERRNO(EMFILE),
        VANTU_NAMED_ERRNO(EMLINK),
        VANTU_NAMED_ERRNO(EMSGSIZE),
        VANTU_NAMED_ERRNO(ENAMETOOLONG),
        VANTU_NAMED_ERRNO(ENFILE),
        VANTU_NAMED_ERRNO(ENODEV),
        VANTU_NAMED_ERRNO(ENOENT),
        VANTU_NAMED_ERRNO(ENOEXEC),
        VANTU_NAMED_ERRNO(ENOLCK),
        VANTU_NAMED_ERRNO(ENOMEM),
        VANTU_NAMED_ERRNO(ENOSPC),
        VANTU_NAMED_ERRNO(ENOSYS),
        VANTU_NAMED_ERRNO(ENOTDIR),
        VANTU_NAMED_ERRNO(ENOTEMPTY),
        VANTU_NAMED_ERRNO(ENOTSUP),
        VANTU_NAMED_ERRNO(ENOTTY),
        VANTU_NAMED_ERRNO(ENXIO),
        VANTU_NAMED_ERRNO(EPERM),
        VANTU_NAMED_ERRNO(EPIPE),
        VANTU_NAMED_ERRNO(ERANGE),
        VANTU_NAMED_ERRNO(EROFS),
        VANTU_NAMED_ERRNO(ESPIPE),
        VANTU_NAMED_ERRNO(ESRCH),
        VANTU_NAMED_ERRNO(EXDEV),
        // The one name that is not its macro's spelling: a name cannot start with a digit.
        {E2BIG, "toobig"},
        {0, "<UNKNOWN>"},
        {-1, "<UNKNOWN>"},
        {ECONNREFUSED, "<UNKNOWN>"},
    };
    // The last three entries have no row in the table, so they cover the fallback for zero, a
    // negative number and a real but unlisted error.
    for (const auto& [error, name] : names) {
        EXPECT_EQ(errno_name(error), name) << "error " << error;
    }
}

#undef VANTU_NAMED_ERRNO

TEST(Failure, IoNamesStageFileAndCause) {
    const Thrown thrown = catch_failure([] { throw Io("openIn", "tiles.ppm", SysErr(ENOENT)); });
    EXPECT_EQ(thrown.name, "Io");
    EXPECT_EQ(thrown.message,
              "Io: openIn \"tiles.ppm\" failed with SysErr: No such file or directory [noent]");

    const Io io("closeIn", "vemo.ppm", SysErr(EIO));
    EXPECT_EQ(io.function(), "closeIn");
    EXPECT_EQ(io.file(), "vemo.ppm");
    // The SysErr temporary died at the end of the constructor statement, so this reads the copy
    // held by io.
    EXPECT_EQ(io.cause().error(), EIO);
    EXPECT_EQ(io.cause().message(), "SysErr: Input/output error [io]");
}

}  // namespace
}  // namespace vantu
