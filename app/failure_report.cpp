// The start-up and event-loop failure reports, and the program's ends.
#include "app/failure_report.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>
#include <variant>

#include "app/messagebox.hpp"
#include "failure/failure.hpp"

// The sanitizer build checks for leaks when the process exits; the ending below runs that check
// itself.
#if defined(__SANITIZE_ADDRESS__)
#define VANTU_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define VANTU_LEAK_CHECKED 1
#endif
#endif
#if defined(VANTU_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

namespace vantu {

namespace {

template <typename Kind>
FailureText text_of(const Kind& failure) {
    return {failure.name(), failure.message()};
}

// Every output stream flushed, then the process ends with `status` at once. SDL's clock thread
// still ticks (the game never stops the clock: the end of the process ends it), so a normal exit
// must not be taken: the destructors it runs tear SDL down beneath that thread (sdl12-compat
// clears its SDL 2 entry points and unloads SDL 2), and a tick in that moment calls through a
// null pointer and crashes the game at quit. Nothing of the game needs a destructor at its end;
// what a normal exit would still do for it, writing out the buffered streams, is done here.
[[noreturn]] void end_with(int status) {
    std::cout.flush();
    std::clog.flush();
    std::cerr.flush();
    std::fflush(nullptr);  // every C stream, stdout and stderr among them
#if defined(VANTU_LEAK_CHECKED)
    __lsan_do_leak_check();  // a normal exit would run it; leaks end the process as they did
#endif
    std::_Exit(status);
}

[[noreturn]] void handler_failed() {
    write_standard_error("Toplevel handler raised exception.\n");
    end_with(1);
}

}  // namespace

FailureText describe_failure(const std::exception_ptr& failure) {
    if (!failure) {
        return text_of(Fail("an unknown failure"));
    }
    try {
        std::rethrow_exception(failure);
    } catch (const Failure& ours) {
        return text_of(ours);
    } catch (const std::out_of_range&) {
        return text_of(Subscript{});
    } catch (const std::length_error&) {
        return text_of(Size{});
    } catch (const std::bad_array_new_length&) {  // before bad_alloc, its base
        return text_of(Size{});
    } catch (const std::overflow_error&) {
        return text_of(Overflow{});
    } catch (const std::bad_variant_access&) {
        return text_of(Match{});
    } catch (const std::bad_optional_access&) {
        return text_of(Match{});
    } catch (const std::bad_alloc&) {
        return text_of(Fail("out of memory"));
    } catch (const std::exception& other) {
        return text_of(Fail(other.what()));
    } catch (...) {
        return text_of(Fail("an unknown failure"));
    }
}

std::string startup_report(const FailureText& failure) {
    return "unhandled exception: " + failure.message + "\n";
}

std::string loop_report(const FailureText& failure) {
    return "Uncaught exception: " + failure.name + " / " + failure.message;
}

void report_failure(const std::exception_ptr& failure, const std::string& cause) {
    try {
        write_standard_error(startup_report(describe_failure(failure)) + cause);
    } catch (...) {
        handler_failed();
    }
    end_with(1);
}

void show_failure(const std::exception_ptr& failure) {
    try {
        messagebox(loop_report(describe_failure(failure)));
    } catch (...) {
        handler_failed();
    }
    end_with(1);
}

void end_program() {
    end_with(0);
}

}  // namespace vantu
