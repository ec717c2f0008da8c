// Message texts of the failures that carry a payload.
#include "failure/failure.hpp"

#include <cerrno>
#include <cstring>

namespace vantu {

namespace {

// Builds the texts of failures that wrap a system error. An error number takes two routes, through
// strerror for the readable sentence and through a table search for the short name. SysErr joins
// both, and Io then quotes the finished SysErr text behind its stage and file.
struct ErrnoName {
    int error;
    const char* name;
};

// Searched from the top, so row order would matter only if two macros shared one number.
constexpr ErrnoName errno_names[] = {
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
};

std::string system_text(int error) {
    // The buffer behind this pointer may be overwritten by a later strerror call, so the text is
    // returned as a string copy.
    const char* text = std::strerror(error);
    return text != nullptr && *text != '\0' ? text : "Unknown error";
}

}  // namespace

std::string errno_name(int error) {
    for (const auto& entry : errno_names) {
        if (entry.error == error) {
            return entry.name;
        }
    }
    return "<UNKNOWN>";
}

SysErr::SysErr(int error)
    : Failure("SysErr", "SysErr: " + system_text(error) + " [" + errno_name(error) + "]"),
      error_(error) {}

// Keeps its own copy of the cause, so the SysErr passed in may be a temporary.
Io::Io(const std::string& function, const std::string& file, const SysErr& cause)
    : Failure("Io", "Io: " + function + " \"" + file + "\" failed with " + cause.message()),
      function_(function),
      file_(file),
      cause_(cause) {}

}  // namespace vantu
