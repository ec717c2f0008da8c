// Turning a picture file into a 32-bit surface: read it whole, decode, pack, make cyan see-through.
#include "assets/surfaces.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <utility>

#include "assets/ppm.hpp"
#include "failure/failure.hpp"

namespace vantu {

namespace {

constexpr std::uint32_t opaque = 0xFF000000;
constexpr std::uint32_t transparent_colour = 0xFF00FFFF;
constexpr std::size_t unknown_size_chunk = 64 * 1024;

// Closes the file on every way out; the normal way out closes it by hand to see the result.
class OpenFile {
  public:
    explicit OpenFile(int fd) : fd_(fd) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// Room for the whole file and one byte more, so a file that has not grown ends in one read
// plus the read that meets its end.
std::size_t first_capacity(const struct stat& status) {
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
        return static_cast<std::size_t>(status.st_size) + 1;
    }
    return unknown_size_chunk;
}

void make_transparent(std::vector<std::uint32_t>& pixels) {
    for (auto& pixel : pixels) {
        if (pixel == transparent_colour) {
            pixel = 0;
        }
    }
}

// A signal that interrupts a waiting open (a FIFO with no writer yet) is no fault of the file.
int open_for_reading(const std::string& name) {
    for (;;) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 || errno != EINTR) {
            return fd;
        }
    }
}

}  // namespace

std::string read_whole_file(const std::string& name) {
    OpenFile file(open_for_reading(name));
    if (file.get() < 0) {
        throw Io("openIn", name, SysErr(errno));
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        throw Io("openIn", name, SysErr(errno));
    }

    std::string contents(first_capacity(status), '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == contents.size()) {
            contents.resize(contents.size() * 2);
        }
        const ssize_t got = ::read(file.get(), contents.data() + filled, contents.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw Io("inputAll", name, SysErr(errno));
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    contents.resize(filled);

    if (::close(file.release()) != 0) {
        throw Io("closeIn", name, SysErr(errno));
    }
    return contents;
}

std::vector<std::uint32_t> cook(std::span<const std::int32_t> samples) {
    if (samples.size() % 3 != 0) {
        throw Pnm();
    }
    std::vector<std::uint32_t> pixels(samples.size() / 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Unsigned arithmetic: samples are not range-checked, and the sum is meant to wrap.
        const auto red = static_cast<std::uint32_t>(samples[3 * i]);
        const auto green = static_cast<std::uint32_t>(samples[3 * i + 1]);
        const auto blue = static_cast<std::uint32_t>(samples[3 * i + 2]);
        pixels[i] = opaque + red * 65536u + green * 256u + blue;
    }
    return pixels;
}

Surface newsurface_fromppm(const std::string& name, const CharClass& separators) {
    const PpmImage image = parse_ppm(read_whole_file(name), separators);
    std::vector<std::uint32_t> pixels = cook(image.samples);
    make_transparent(pixels);

    // The surface copy reads width x height pixels; refuse what would leave it short.
    const std::int64_t wanted = std::int64_t{image.width} * std::int64_t{image.height};
    if (image.width <= 0 || image.height <= 0 ||
        static_cast<std::uint64_t>(pixels.size()) < static_cast<std::uint64_t>(wanted)) {
        throw Pnm();
    }

    Surface surface = ml_newsurface(image.width, image.height, pixels);
    if (surface == nullptr) {
        throw Fail("cannot create a " + std::to_string(image.width) + "x" +
                   std::to_string(image.height) + " surface: " + ml_error());
    }
    return surface;
}

}  // namespace vantu
