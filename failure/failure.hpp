// The game's failures: a few named kinds whose message texts all follow one rule.
#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

namespace vantu {

// Every failure has a name ("Pnm", "Io", ...) and a message text, which what() returns.
// A kind without payload has its name as its message text.
class Failure : public std::runtime_error {
  public:
    const std::string& name() const { return name_; }
    std::string message() const { return what(); }

  protected:
    Failure(std::string name, const std::string& message)
        : std::runtime_error(message), name_(std::move(name)) {}

  private:
    std::string name_;
};

// The name of a kind that carries nothing, usable as a template argument.
template <std::size_t N>
struct KindName {
    constexpr KindName(const char (&text)[N]) { std::copy_n(text, N, chars); }
    char chars[N];
};

// A kind that carries nothing: its message text is its name.
template <KindName Name>
class PlainFailure : public Failure {
  public:
    PlainFailure() : Failure(Name.chars, Name.chars) {}
};

using Pnm = PlainFailure<"Pnm">;                    // a malformed picture file
using Nope = PlainFailure<"Nope">;                  // SDL cannot start
using Overflow = PlainFailure<"Overflow">;          // a number outside the signed 32-bit range
using Subscript = PlainFailure<"Subscript">;        // an index outside a sequence
using Size = PlainFailure<"Size">;                  // a bad sequence size
using Match = PlainFailure<"Match">;                // an unmatched case
using Chr = PlainFailure<"Chr">;                    // a bad character conversion
using Div = PlainFailure<"Div">;                    // integer division by zero
using ClosedStream = PlainFailure<"ClosedStream">;  // a stream used after closing

// Any failure that carries only a message: "Fail: " and the message.
class Fail : public Failure {
  public:
    explicit Fail(const std::string& text) : Failure("Fail", "Fail: " + text) {}
};

// A failed system call: "SysErr: <strerror text> [<errno name>]".
class SysErr : public Failure {
  public:
    explicit SysErr(int error);
    int error() const { return error_; }

  private:
    int error_;
};

// A failed file stage: "Io: <stage> \"<file>\" failed with <cause's text>".
class Io : public Failure {
  public:
    Io(const std::string& function, const std::string& file, const SysErr& cause);
    const std::string& function() const { return function_; }
    const std::string& file() const { return file_; }
    const SysErr& cause() const { return cause_; }

  private:
    std::string function_;
    std::string file_;
    SysErr cause_;
};

// The POSIX name of an error number in lower case without its E ("noent"), or "<UNKNOWN>".
std::string errno_name(int error);

}  // namespace vantu
