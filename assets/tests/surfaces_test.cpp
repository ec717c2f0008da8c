// Picture files in a scratch folder, read into surfaces by the real loader on SDL's dummy driver.
#include "assets/surfaces.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "failure/failure.hpp"
#include "support/surface_pixels.hpp"

namespace vantu {
namespace {

namespace fs = std::filesystem;

using OwnedSurface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

using kit::surface_words;

// Each test runs inside its own empty folder, so bare names such as "tiles.ppm" resolve there.
class SurfaceFileTest : public ::testing::Test {
  protected:
    // Runs once before the first test of the fixture, so the tests share one initialised video
    // subsystem.
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vantu-surfaces-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters in place, so it needs the string's
        // own writable buffer, and the pattern holds the real path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        folder_ = pattern;
        // The old working directory has to be noted before the change, because TearDown goes back
        // to it.
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }

    void TearDown() override {
        // Step out of the folder before deleting it, so the process is not left with a working
        // directory that no longer exists.
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    // Returns void because a fatal ASSERT needs that. Binary mode keeps line ends and NUL bytes as
    // given.
    static void write_file(const std::string& name, const std::string& contents) {
        std::ofstream out(name, std::ios::binary);
        out << contents;
        ASSERT_TRUE(out.good());
    }

    // Replaces tiles.ppm on each call, so one test can load many pictures in a loop. The returned
    // pointer frees its surface through SDL, and a failure from the loader passes straight to the
    // test.
    OwnedSurface load(const std::string& contents) const {
        write_file("tiles.ppm", contents);
        return OwnedSurface(newsurface_fromppm("tiles.ppm", separators_), &SDL_FreeSurface);
    }

    CharClass separators_ = charspec(" \t\n\r\v");
    fs::path folder_;
    fs::path previous_;
};

// --- pixels --------------------------------------------------------------------------------

TEST_F(SurfaceFileTest, RedAndGreenBecomeOpaquePixelsInFileOrder) {
    // Each word is alpha, red, green, blue from the top byte down, so the sample triple 255 0 0
    // becomes 0xFFFF0000.
    const OwnedSurface surface = load("P3\n2 1\n255\n255 0 0 0 255 0\n");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->w, 2);
    EXPECT_EQ(surface->h, 1);
    EXPECT_EQ(surface->format->BitsPerPixel, 32);
    EXPECT_EQ(surface->format->Amask, 0xFF000000u);
    EXPECT_EQ(surface_words(surface.get()), (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00}));
}

TEST_F(SurfaceFileTest, OnlyExactCyanBecomesTransparent) {
    struct Case {
        const char* samples;
        std::uint32_t word;
    };
    // Cyan loses its colour along with its alpha and becomes all zero. The neighbours that are one
    // step away in a single channel must stay opaque, which rules out a match with tolerance.
    const Case cases[] = {
        {"0 255 255", 0x00000000}, {"1 255 255", 0xFF01FFFF}, {"0 254 255", 0xFF00FEFF},
        {"0 255 254", 0xFF00FFFE}, {"0 0 0", 0xFF000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samples);
        const OwnedSurface surface = load(std::string("P3 1 1 255 ") + c.samples);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface_words(surface.get()), std::vector<std::uint32_t>{c.word});
    }
}

TEST_F(SurfaceFileTest, SurplusPixelsAreIgnored) {
    // Four whole pixels for a 1x2 picture: the first two are used and the rest dropped. Extra
    // samples that do not fill a pixel are an error instead, as the malformed cases show.
    const OwnedSurface surface = load("P3 1 2 255  1 2 3  4 5 6  7 8 9  10 11 12");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->w, 1);
    EXPECT_EQ(surface->h, 2);
    EXPECT_EQ(surface_words(surface.get()), (std::vector<std::uint32_t>{0xFF010203, 0xFF040506}));
}

TEST_F(SurfaceFileTest, RowsLandWhereTheyBelong) {
    // The red values count from 1 to 6 in file order, so swapped rows or columns would show up at
    // once. The fourth pixel starts the second row.
    const OwnedSurface surface = load("P3 3 2 255  1 0 0 2 0 0 3 0 0  4 0 0 5 0 0 6 0 0");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface_words(surface.get()),
              (std::vector<std::uint32_t>{0xFF010000, 0xFF020000, 0xFF030000, 0xFF040000,
                                          0xFF050000, 0xFF060000}));
}

// --- malformed pictures --------------------------------------------------------------------

TEST_F(SurfaceFileTest, MalformedPicturesFailWithPnm) {
    struct Case {
        const char* what;
        const char* text;
    };
    // Checking the product of the sides is not enough: -1 times -1 is 1, which matches the single
    // pixel given. Left-over samples fail even when there are enough whole pixels, as with seven
    // samples for a 1x1 picture. The huge claim must end in Pnm, so the pixel count is compared
    // before a surface of that size is asked for.
    const Case cases[] = {
        {"one sample left over", "P3 1 1 255 1 2 3 4 5 6 7"},
        {"two samples left over", "P3 1 1 255 1 2 3 4 5"},
        {"zero width", "P3 0 1 255 1 2 3"},
        {"zero height", "P3 1 0 255 1 2 3"},
        {"zero by zero, no samples", "P3 0 0 255"},
        {"negative width", "P3 -1 1 255 1 2 3"},
        {"negative height", "P3 1 -2 255 1 2 3 4 5 6"},
        {"both negative, product positive", "P3 -1 -1 255 1 2 3"},
        {"one pixel short", "P3 2 2 255 1 2 3 4 5 6 7 8 9"},
        {"no pixels at all", "P3 2 2 255"},
        {"huge claim, few samples", "P3 2147483647 2147483647 255 1 2 3"},
        {"wrong magic", "P6 1 1 255 1 2 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(load(c.text), Pnm);
    }
}

TEST_F(SurfaceFileTest, OverflowBeatsTheLeftOverSample) {
    // Four samples leave one over, which alone would be Pnm. The fourth is also out of range, and
    // numbers are read before they are packed into pixels, so Overflow comes first.
    EXPECT_THROW(load("P3 1 1 255 0 0 0 4294967296"), Overflow);
}

// Only a width beyond what SDL accepts makes a surface impossible without exhausting memory.
TEST_F(SurfaceFileTest, SurfaceSdlCannotMakeIsAFailWithSdlsReason) {
    constexpr int picture_width = 20000;
    std::string text = "P3 " + std::to_string(picture_width) + " 1 255\n";
    // Writes as many pixels as the header claims, so the picture passes the count check and the
    // failure comes from making the surface.
    for (int i = 0; i < picture_width; ++i) {
        text += "1 2 3\n";
    }
    try {
        load(text);
        FAIL() << "a surface was made";
    } catch (const Fail& failure) {
        const std::string prefix = "Fail: cannot create a 20000x1 surface: ";
        const std::string message = failure.message();
        // Our own part of the message is compared exactly. SDL's wording is its own affair, so the
        // next check asks only that something follows.
        EXPECT_EQ(message.substr(0, prefix.size()), prefix);
        EXPECT_GT(message.size(), prefix.size()) << "SDL's reason is missing";
    }
}

// --- files ---------------------------------------------------------------------------------

TEST_F(SurfaceFileTest, MissingFileFailsInOpenInWithTheNameAsPassed) {
    try {
        // The folder starts empty and nothing was written, so the open itself fails. The message
        // must carry the bare name that was passed in, not a full path.
        newsurface_fromppm("tiles.ppm", separators_);
        FAIL() << "no failure";
    } catch (const Io& failure) {
        EXPECT_EQ(failure.message(),
                  "Io: openIn \"tiles.ppm\" failed with SysErr: No such file or directory [noent]");
        EXPECT_EQ(failure.function(), "openIn");
        EXPECT_EQ(failure.file(), "tiles.ppm");
        EXPECT_EQ(failure.cause().error(), ENOENT);
    }
}

TEST_F(SurfaceFileTest, DirectoryOpensButFailsInInputAll) {
    // A directory can be opened for reading, and the error appears at the first read. That is why
    // the failure names inputAll and not openIn.
    fs::create_directory("tiles.ppm");
    try {
        read_whole_file("tiles.ppm");
        FAIL() << "no failure";
    } catch (const Io& failure) {
        EXPECT_EQ(failure.message(),
                  "Io: inputAll \"tiles.ppm\" failed with SysErr: Is a directory [isdir]");
        EXPECT_EQ(failure.function(), "inputAll");
        EXPECT_EQ(failure.cause().error(), EISDIR);
    }
}

TEST_F(SurfaceFileTest, ReadsEveryByteUnchanged) {
    std::mt19937 random(20240611);
    // 307200 bytes of random data, so a chunk that is lost, repeated or out of order changes the
    // result.
    std::string big(300 * 1024, '\0');
    for (auto& byte : big) {
        byte = static_cast<char>(random() & 0xFFu);
    }
    struct Case {
        const char* what;
        std::string contents;
    };
    // The length is spelled out because a string made from the bare literal would stop at the NUL
    // in the middle. The 10 counts nine written characters and the literal's closing NUL.
    const Case cases[] = {
        {"empty", ""},
        {"line ends, NUL and high bytes", std::string("P3\r\n#\0x\xff\n", 10)},
        {"larger than one read", big},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("data.bin", c.contents);
        // Compared inside EXPECT_TRUE so that a failure does not print 300 KB of raw bytes.
        EXPECT_TRUE(read_whole_file("data.bin") == c.contents);
    }
}

// A pipe has no size and a /proc file claims none: the reader goes by what read returns.
TEST_F(SurfaceFileTest, ReadsFilesWhoseSizeIsUnknown) {
    ASSERT_EQ(mkfifo("pipe.ppm", 0600), 0) << std::strerror(errno);
    // A reader that stops early must show up as a short result, not as a writer killed by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // 204807 bytes is more than a Linux pipe holds by default, so the data arrives over several
    // reads, and the odd 7 keeps the total off a round block size.
    const std::string sent(200 * 1024 + 7, 'x');
    // The writer needs its own thread: opening a FIFO for writing waits for a reader, and the
    // reader waits for a writer, so one thread would block itself.
    std::thread writer([&sent] {
        std::ofstream out("pipe.ppm", std::ios::binary);
        out << sent;
    });
    const std::string received = read_whole_file("pipe.ppm");
    writer.join();
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);

    EXPECT_EQ(read_whole_file("/proc/self/status").substr(0, 5), "Name:");
}

// Signals that land while open waits for a FIFO's writer: the open is retried, not reported.
TEST_F(SurfaceFileTest, SignalsDuringTheOpenAreRetried) {
    // With no writer yet, the reader's open blocks, and that gives the signals something to
    // interrupt.
    ASSERT_EQ(mkfifo("tiles.ppm", 0600), 0) << std::strerror(errno);
    // Static, because a lambda with a capture could not be used as a signal handler, and atomic,
    // because the signalling thread reads the count while the handler raises it.
    static std::atomic<int> caught{0};
    struct sigaction counting {};
    counting.sa_handler = [](int) { caught.fetch_add(1); };
    sigemptyset(&counting.sa_mask);
    counting.sa_flags = 0;  // no SA_RESTART: every signal makes the waiting open fail with EINTR
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &counting, &previous), 0);
    // The counter outlives the test body, so it is reset in case the test is repeated in one
    // process.
    caught = 0;

    // Taken here and not in the thread below, where pthread_self would name the signaller and the
    // signals would miss the waiting open.
    const pthread_t reader = pthread_self();
    const std::string sent = "P3 1 1 255 255 0 0\n";
    std::thread signaller([reader, &sent] {
        // The reader is in its open long before the first signal; a few land there. Each waits
        // for the one before it to be handled, since two pending signals merge into one.
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pthread_kill(reader, SIGUSR1);
            const auto handled_by = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            // Signal i has been handled once the count passes i, so the first wait lasts while the
            // count is 0. The two-second limit keeps a lost signal from hanging the test.
            while (caught.load() <= i && std::chrono::steady_clock::now() < handled_by) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Non-blocking, so a reader that gave up leaves this thread free to end.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        int fd = -1;
        // A non-blocking open for writing fails while no reader has the FIFO open, so it is tried
        // again every 5 ms for up to two seconds.
        while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
            fd = ::open("tiles.ppm", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        if (fd >= 0) {
            // A short or failed write shows as a difference in what the reader received.
            [[maybe_unused]] const ssize_t written = ::write(fd, sent.data(), sent.size());
            ::close(fd);
        }
    });
    std::string received;
    std::string failure;
    // The failure is caught and kept for later because the thread must be joined first; destroying
    // a joinable std::thread ends the process.
    try {
        received = read_whole_file("tiles.ppm");
    } catch (const Io& io) {
        failure = io.message();
    }
    signaller.join();
    // Restored after the join, when no more signals can come. The default action for SIGUSR1 would
    // kill the process.
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_EQ(failure, "");
    EXPECT_EQ(received, sent);
    // Proves that all five signals were really delivered; without them the test would pass and
    // show nothing about retrying.
    EXPECT_GE(caught.load(), 5);
}

// --- packing -------------------------------------------------------------------------------

TEST(CookTest, PacksTriplesWithWrappingAddition) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> samples;
        std::vector<std::uint32_t> words;
    };
    // A word is 0xFF000000 plus red times 65536, green times 256 and blue, modulo 2^32, with no
    // clamping. Red 300 adds 0x012C0000, the carry out of the top byte is lost and 0x002C0000
    // remains. Cyan keeps its alpha here, so making it transparent is a later step of the loader.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"two pixels", {255, 0, 0, 0, 255, 0}, {0xFFFF0000, 0xFF00FF00}},
        {"cyan stays as cooked", {0, 255, 255}, {0xFF00FFFF}},
        {"red 256 carries into alpha", {256, 0, 0}, {0x00000000}},
        {"red 300 wraps", {300, 0, 0}, {0x002C0000}},
        {"blue -1", {0, 0, -1}, {0xFEFFFFFF}},
        {"extremes", {INT32_MAX, INT32_MIN, INT32_MAX}, {0x7EFEFFFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cook(c.samples), c.words);
    }
}

TEST(CookTest, LeftOverSamplesFailWithPnm) {
    const std::vector<std::int32_t> one_over = {1, 2, 3, 4};
    // Two samples do not make even one pixel, so a short list fails just like a full pixel with
    // extras.
    const std::vector<std::int32_t> two_over = {1, 2};
    EXPECT_THROW(cook(one_over), Pnm);
    EXPECT_THROW(cook(two_over), Pnm);
}

}  // namespace
}  // namespace vantu
