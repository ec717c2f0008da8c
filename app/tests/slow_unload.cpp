// A library that is slow to unload, as any library can be on a loaded machine: when a program's
// end runs the libraries' destructors, it says so and then takes a second over it, time enough
// for a clock still ticking to run into whatever was torn down before it.
#include <time.h>
#include <unistd.h>

namespace {

[[gnu::destructor]] void unload_slowly() {
    constexpr char said[] = "slow_unload: a library's destructor ran at the end\n";
    // A line lost to a full or closed stream leaves the second below to show what ran.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, said, sizeof said - 1);
    const timespec second{1, 0};
    nanosleep(&second, nullptr);
}

}  // namespace
