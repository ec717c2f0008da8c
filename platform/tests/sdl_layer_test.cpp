// The SDL layer against the real SDL on its dummy drivers: pixels, rectangles, events and clock.
#include "platform/sdl_layer.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/sdl_events.hpp"
#include "support/surface_pixels.hpp"

namespace vantu {
namespace {

using OwnedSurface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Takes ownership of a raw surface so that SDL_FreeSurface runs at scope end. A null result may be
// wrapped too: unique_ptr skips its deleter for null, so tests wrap first and assert afterwards.
OwnedSurface own(Surface surface) {
    return OwnedSurface(surface, &SDL_FreeSurface);
}

using kit::key_event;
using kit::pixel_at;
using kit::surface_words;

// Every word starts at 0, alpha included, so the blit and fill tests clear the surface to a known
// colour before they draw. The product is computed in 32-bit int before the cast, so both sizes
// must be non-negative and small; the largest use is 4470 * 3 = 13410.
OwnedSurface blank_surface(std::int32_t width, std::int32_t height) {
    const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), 0);
    return own(ml_newsurface(width, height, pixels));
}

// Takes every event of the given kinds out of SDL's queue.
std::vector<SDL_Event> take_events(Uint32 mask) {
    std::vector<SDL_Event> taken;
    SDL_Event event;
    // SDL_PeepEvents looks only at what is already queued, so pending input has to be pumped in
    // first.
    SDL_PumpEvents();
    // SDL_GETEVENT removes the event it returns. The result is 0 once nothing matches and -1 on an
    // error, and both end the loop; events outside the mask stay queued.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, mask) == 1) {
        taken.push_back(event);
    }
    return taken;
}

// SDL is started and the window made once per program: the game does both only once, and SDL
// does not give back everything of a replaced video mode.
class SdlLayerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(ml_init(), 1) << ml_error();
        // A different title and icon are planted before the window is made, so the caption test
        // proves that ml_makescreen replaced both and did not merely find SDL's defaults.
        SDL_WM_SetCaption("something else", "icon");
        screen_ = ml_makescreen(640, 480);
        ASSERT_NE(screen_, nullptr) << ml_error();
    }
    // Shared by all tests of the fixture and deliberately not wrapped in OwnedSurface: the
    // window's surface belongs to SDL, and a test that freed it would break the ones after it.
    static Surface screen_;
};

Surface SdlLayerTest::screen_ = nullptr;

// The caption as SDL holds it; "(null)" stands for a missing text.
std::string caption_title() {
    // SDL hands back pointers to its own strings, so nothing is freed here, and the text is copied
    // into the returned string before SDL can change it.
    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    return title != nullptr ? title : "(null)";
}

std::string caption_icon() {
    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    return icon != nullptr ? icon : "(null)";
}

// --- start-up and window -------------------------------------------------------------------

// ml_init's result and what it printed on standard output, which stays captured afterwards.
// For the child of a death test only.
std::pair<std::int32_t, std::string> init_printing() {
    // Text still buffered from before must reach the old standard output now; after the dup2 it
    // would land in the capture and spoil the comparison.
    std::fflush(stdout);
    std::FILE* capture = std::tmpfile();
    // Redirecting the descriptor, not the stdio stream, also catches output that bypasses stdout's
    // buffer.
    dup2(fileno(capture), STDOUT_FILENO);
    const std::int32_t result = ml_init();
    // What ml_init printed through stdio may still sit in the buffer; without this flush the file
    // could look empty.
    std::fflush(stdout);
    // Both descriptors share one file offset, which stands at the end after the writes, so reading
    // has to start over from the beginning.
    std::rewind(capture);
    std::string printed;
    for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture)) {
        printed.push_back(static_cast<char>(c));
    }
    return {result, printed};
}

// The child is a fresh run of this program, so SDL there has never been started.
TEST(MlInitDeathTest, UnknownVideoDriverPrintsTheReasonAndReturnsZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        // Set inside the child, so the parent keeps the driver its other tests run on.
        setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
        const auto [result, printed] = init_printing();
        const std::string expected = "Unable to initialize SDL. (" + ml_error() + ")\n";
        // Standard output is captured by now, so the diagnosis goes to stderr, which gtest shows
        // when the exit code is wrong.
        std::fprintf(stderr, "result %d, printed [%s], expected [%s]\n", result, printed.c_str(),
                     expected.c_str());
        // Expectations that fail in a child do not reach the parent, so the verdict travels as the
        // exit code. The check for a non-empty error matters: without a reason, "Unable to
        // initialize SDL. ()" would match itself. _Exit also skips exit handlers and static
        // destructors.
        std::_Exit(result == 0 && printed == expected && ml_error() != "" ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// A driver that draws into memory only is a failed start, unless SDL_VIDEODRIVER named it (in any
// case, alone or in a list, as SDL reads it). A sound setting SDL cannot follow costs only sound.
TEST(MlInitDeathTest, ADriverThatShowsNothingCountsOnlyWhenAskedFor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string no_display =
        "Unable to initialize SDL. (no display: the game needs a graphical desktop, and SDL "
        "found none to open its window on)\n";
    struct Case {
        const char* name;
        const char* driver;  // SDL_VIDEODRIVER, or null for none
        const char* display;
        std::int32_t result;
        std::string printed;
        const char* sound = "dummy";  // SDL_AUDIODRIVER
    };
    // The two kinds of failure print different texts: with no driver named, the missing display is
    // reported, while a named list that yields nothing is repeated in the message. The last two
    // rows override the default sound driver and still expect result 1 with nothing printed.
    const Case cases[] = {
        {"no display, no driver asked for", nullptr, nullptr, 0, no_display},
        {"a display nobody serves", nullptr, ":97", 0, no_display},
        {"dummy asked for", "dummy", nullptr, 1, ""},
        {"offscreen asked for", "offscreen", nullptr, 1, ""},
        {"offscreen asked for in capitals", "Offscreen", nullptr, 1, ""},
        {"offscreen as the fallback of a list", "wayland,offscreen", nullptr, 1, ""},
        {"a list without it", "wayland,x11", nullptr, 0,
         "Unable to initialize SDL. (wayland,x11 not available)\n"},
        {"a sound driver SDL does not know", "dummy", nullptr, 1, "", "no_such_sound"},
        {"a sound server that is not running", "dummy", nullptr, 1, "", "pulseaudio"},
    };
    // In the threadsafe style the child runs this test body again and passes over the earlier
    // EXPECT_EXITs until it reaches its own by position. The cases must therefore come in the same
    // order on each run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = [&c] {
            // A desktop session running the tests could otherwise supply a Wayland display, and
            // the cases that expect none would succeed.
            unsetenv("WAYLAND_DISPLAY");
            setenv("SDL_AUDIODRIVER", c.sound, 1);
            if (c.driver != nullptr) {
                setenv("SDL_VIDEODRIVER", c.driver, 1);
            } else {
                unsetenv("SDL_VIDEODRIVER");
            }
            // Set or removed explicitly in each case, so the display of the machine running the
            // tests has no influence.
            if (c.display != nullptr) {
                setenv("DISPLAY", c.display, 1);
            } else {
                unsetenv("DISPLAY");
            }
            const auto [result, printed] = init_printing();
            std::fprintf(stderr, "result %d, printed [%s]\n", result, printed.c_str());
            std::_Exit(result == c.result && printed == c.printed ? 0 : 1);
        };
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(SdlLayerTest, ScreenIsA32BitWindowWithTheGamesCaption) {
    EXPECT_EQ(ml_surfacewidth(screen_), 640);
    EXPECT_EQ(ml_surfaceheight(screen_), 480);
    EXPECT_EQ(screen_->format->BitsPerPixel, 32);
    EXPECT_EQ(caption_title(), "Vantu Game");
    // The suite set the icon text to "icon" beforehand, so a missing text here means it was
    // overwritten with null.
    EXPECT_EQ(caption_icon(), "(null)");
}

// In a child: SDL never gets back all of a failed mode, and the parent's window stays as it is.
TEST(MlMakescreenDeathTest, CaptionIsSetEvenWhenTheModeFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        if (ml_init() != 1) {
            // Code 2 separates a child that could not start SDL from code 1, a wrong result of the
            // call under test.
            std::_Exit(2);
        }
        SDL_WM_SetCaption("something else", "icon");
        // A negative size cannot become a video mode, so the call has to return null, yet the
        // caption planted above must already be replaced.
        const Surface screen = ml_makescreen(-5, -5);
        const std::string title = caption_title();
        const std::string icon = caption_icon();
        std::fprintf(stderr, "screen %p, title [%s], icon [%s]\n", static_cast<void*>(screen),
                     title.c_str(), icon.c_str());
        std::_Exit(screen == nullptr && title == "Vantu Game" && icon == "(null)" ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// --- surfaces ------------------------------------------------------------------------------

TEST_F(SdlLayerTest, NewSurfaceCopiesTheBlockRowByRowInTheLayersFormat) {
    // All six words differ, so a swapped row or column shows. Their alphas range from 0x00 to
    // 0xFF, so any blending or dropped top byte on the way in would show as well.
    const std::vector<std::uint32_t> block = {0xFF000001, 0x80000002, 0x00000003,
                                              0x12345678, 0xFFFFFFFF, 0xDEADBEEF};
    const OwnedSurface surface = own(ml_newsurface(3, 2, block));
    ASSERT_NE(surface, nullptr) << ml_error();
    const SDL_PixelFormat& format = *surface->format;
    EXPECT_EQ(format.BitsPerPixel, 32);
    EXPECT_EQ(format.Rmask, 0x00FF0000u);
    EXPECT_EQ(format.Gmask, 0x0000FF00u);
    EXPECT_EQ(format.Bmask, 0x000000FFu);
    EXPECT_EQ(format.Amask, 0xFF000000u);
    EXPECT_EQ(surface->flags & SDL_HWSURFACE, 0u);
    // Together with the missing hardware flag this lets code read and write the pixels directly,
    // without SDL_LockSurface.
    EXPECT_FALSE(SDL_MUSTLOCK(surface));
    EXPECT_EQ(surface_words(surface.get()), block);
}

// 2 x 3 needs six words and the block has seven, so the expected content is the block without its
// last element.
TEST_F(SdlLayerTest, NewSurfaceIgnoresElementsBeyondWidthTimesHeight) {
    const std::vector<std::uint32_t> block = {1, 2, 3, 4, 5, 6, 7};
    const OwnedSurface surface = own(ml_newsurface(2, 3, block));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface_words(surface.get()),
              std::vector<std::uint32_t>(block.begin(), block.end() - 1));
}

// None of these may read the block or write anywhere; the sanitizer watches the block's edges.
TEST_F(SdlLayerTest, NewSurfaceRefusesWhatItCannotFillSafely) {
    struct Case {
        const char* what;
        std::int32_t width;
        std::int32_t height;
        std::size_t block_size;
    };
    // Each row isolates one reason. 3 x 2 needs 6 words but gets 5. For the negative sizes the
    // product is -2, below the 10 words supplied, so comparing the product with the block size
    // would not catch them. The 20000-wide row has exactly enough words, so its width alone must
    // cause the refusal.
    const Case cases[] = {
        {"block one short", 3, 2, 5},
        {"empty block", 4, 4, 0},
        {"negative width", -1, 2, 10},
        {"negative height", 2, -1, 10},
        {"wider than SDL allows", 20000, 1, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint32_t> block(c.block_size, 0xFFFFFFFF);
        EXPECT_EQ(ml_newsurface(c.width, c.height, block), nullptr);
    }
    EXPECT_NE(ml_error(), "");
}

TEST_F(SdlLayerTest, TestPatternHasBlueFourXGreenFourYAlphaXorOfBoth) {
    struct Case {
        int x;
        int y;
        std::uint32_t word;
    };
    // At x 5, y 3 the blue byte is 4 * 5 = 0x14, the green byte 4 * 3 = 0x0C and alpha 5 ^ 3 = 6,
    // which gives 0x06000C14. At 63, 63 both colours reach 252 = 0xFC while alpha cancels to 0.
    // Red stays 0.
    const Case cases[] = {
        {0, 0, 0x00000000},  {5, 3, 0x06000C14},   {63, 0, 0x3F0000FC},
        {0, 63, 0x3F00FC00}, {63, 63, 0x0000FCFC},
    };
    const OwnedSurface image = own(ml_create_image());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->w, 64);
    ASSERT_EQ(image->h, 64);
    for (const auto& c : cases) {
        EXPECT_EQ(pixel_at(image.get(), c.x, c.y), c.word) << "at " << c.x << "," << c.y;
    }
}

// --- fills, rectangles and blits -----------------------------------------------------------

TEST_F(SdlLayerTest, ClearFillsEveryPixelWithTheRawValue) {
    const OwnedSurface surface = blank_surface(5, 4);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(ml_clearsurface(surface.get(), 0x80112233), 0);
    // 5 x 4 gives 20 words, and the half-transparent alpha 0x80 must arrive unchanged: a clear
    // stores the value and does not blend it.
    EXPECT_EQ(surface_words(surface.get()), std::vector<std::uint32_t>(20, 0x80112233));
}

// Coordinates keep their low 16 bits: x is signed there, w and h unsigned.
TEST_F(SdlLayerTest, FillRectangleCoordinatesWrapAtSixteenBits) {
    struct Filled {
        int x;
        int y;
    };
    struct Case {
        const char* what;
        std::int32_t x, y, w, h;
        std::vector<Filled> filled;
    };
    // 70000 - 65536 = 4464. At x -1 a width of 2 covers columns -1 and 0, and clipping leaves
    // column 0; 65535 read as signed 16 bits is -1 and behaves the same. The sizes 65537 and 65538
    // keep 1 and 2.
    const std::vector<Case> cases = {
        {"x 70000 is 4464", 70000, 0, 1, 1, {{4464, 0}}},
        {"x -1 stays -1", -1, 1, 2, 1, {{0, 1}}},
        {"x 65535 is -1", 65535, 2, 2, 1, {{0, 2}}},
        {"y 65538 is 2", 7, 65538, 1, 1, {{7, 2}}},
        {"w 65537 is 1, h 65538 is 2", 4000, 0, 65537, 65538, {{4000, 0}, {4000, 1}}},
        {"inside, unchanged", 10, 1, 2, 2, {{10, 1}, {11, 1}, {10, 2}, {11, 2}}},
    };
    constexpr std::uint32_t background_colour = 0xFF101010;
    constexpr std::uint32_t fill_colour = 0xFFABCDEF;
    // 4470 columns are just enough to hold the wrapped column 4464, so a fill that wraps is
    // visible, while one clipped at 70000 would leave the surface untouched.
    const OwnedSurface surface = blank_surface(4470, 3);
    ASSERT_NE(surface, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The surface is shared by all cases, so the previous fill has to be wiped first.
        ml_clearsurface(surface.get(), background_colour);
        EXPECT_EQ(ml_fillrect(surface.get(), c.x, c.y, c.w, c.h, fill_colour), 0);
        std::vector<std::uint32_t> expected(static_cast<std::size_t>(4470 * 3), background_colour);
        for (const auto& f : c.filled) {
            expected[static_cast<std::size_t>(f.y * 4470 + f.x)] = fill_colour;
        }
        // Compared inside EXPECT_TRUE because EXPECT_EQ would try to print vectors of 13410 words
        // on a mismatch.
        EXPECT_TRUE(surface_words(surface.get()) == expected);
    }
}

TEST_F(SdlLayerTest, BlitRectanglesWrapAtSixteenBits) {
    // The four pixels are opaque and all different, so the one that arrives tells which source
    // position was read after wrapping.
    const std::vector<std::uint32_t> source_block = {0xFF0000AA, 0xFF0000BB, 0xFF0000CC,
                                                     0xFF0000DD};
    const OwnedSurface source = own(ml_newsurface(2, 2, source_block));
    const OwnedSurface destination = blank_surface(4470, 2);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(destination, nullptr);
    ml_clearsurface(destination.get(), 0xFF000000);
    // Source {65537, 65536, 65537, 1} is {1, 0, 1, 1}; the target 70000, 65537 is 4464, 1.
    ml_blit(source.get(), destination.get(), 65537, 65536, 65537, 1, 70000, 65537);
    std::vector<std::uint32_t> expected(4470 * 2, 0xFF000000);
    // Row 1 starts at index 4470 and the column is 4464. The value is the source's second pixel in
    // its first row, at {1, 0}.
    expected[4470 + 4464] = 0xFF0000BB;
    EXPECT_TRUE(surface_words(destination.get()) == expected);
}

// Alpha 0 leaves the destination, alpha 0xFF replaces it, on a layer surface and on the screen.
TEST_F(SdlLayerTest, BlitHonoursTheSourceAlpha) {
    const std::vector<std::uint32_t> source_block = {0x00ABCDEF, 0xFF102030, 0x00000000,
                                                     0xFFFFFFFF};
    const OwnedSurface source = own(ml_newsurface(4, 1, source_block));
    ASSERT_NE(source, nullptr);
    const OwnedSurface layer_surface = blank_surface(6, 2);
    Surface screen = screen_;
    for (Surface destination : {layer_surface.get(), screen}) {
        SCOPED_TRACE(destination == screen ? "screen" : "layer surface");
        ml_clearsurface(destination, 0xFF0000FF);
        // The four source pixels land in row 1 from column 1, so source pixel i appears at column
        // i + 1. Columns 0 and 5 and row 0 lie outside the target and must keep the blue
        // background.
        EXPECT_EQ(ml_blit(source.get(), destination, 0, 0, 4, 1, 1, 1), 0);
        // Only the colour bytes are compared, because the top byte means alpha on the layer
        // surface and is unused on the screen.
        const std::uint32_t rgb = 0x00FFFFFF;
        EXPECT_EQ(pixel_at(destination, 0, 1) & rgb, 0x0000FFu);
        EXPECT_EQ(pixel_at(destination, 1, 1) & rgb, 0x0000FFu);
        EXPECT_EQ(pixel_at(destination, 2, 1) & rgb, 0x102030u);
        EXPECT_EQ(pixel_at(destination, 3, 1) & rgb, 0x0000FFu);
        EXPECT_EQ(pixel_at(destination, 4, 1) & rgb, 0xFFFFFFu);
        EXPECT_EQ(pixel_at(destination, 5, 1) & rgb, 0x0000FFu);
        EXPECT_EQ(pixel_at(destination, 1, 0) & rgb, 0x0000FFu);
    }
}

TEST_F(SdlLayerTest, BlitAllCopiesTheWholeSource) {
    const std::vector<std::uint32_t> source_block = {0xFF000001, 0xFF000002, 0xFF000003,
                                                     0xFF000004};
    const OwnedSurface source = own(ml_newsurface(2, 2, source_block));
    const OwnedSurface destination = blank_surface(3, 3);
    ASSERT_NE(source, nullptr);
    ml_clearsurface(destination.get(), 0xFF000000);
    // The y of 65537 wraps to 1, so the 2 x 2 source fills the lower right corner of the 3 x 3
    // destination; row 0 and column 0 keep the background.
    EXPECT_EQ(ml_blitall(source.get(), destination.get(), 1, 65537), 0);
    EXPECT_EQ(
        surface_words(destination.get()),
        (std::vector<std::uint32_t>{0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000001,
                                    0xFF000002, 0xFF000000, 0xFF000003, 0xFF000004}));
}

// --- single pixels -------------------------------------------------------------------------

// The bytes of a value as this machine stores it.
template <typename T>
std::vector<Uint8> native_bytes(T value) {
    std::vector<Uint8> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

TEST_F(SdlLayerTest, PutPixelStoresTheLowBytesOfEverySize) {
    constexpr std::uint32_t pixel_colour = 0xAA112233;
    struct Case {
        int bits;
        Uint32 rmask, gmask, bmask;
        std::vector<Uint8> bytes;  // expected at the pixel, lowest address first
    };
    // From 0xAA112233 the 8-bit pixel keeps 0x33, the 16-bit one 0x2233, the 24-bit one 0x112233
    // and the 32-bit one everything. The value is cut to size, not converted through the colour
    // masks.
    const std::vector<Case> cases = {
        {8, 0, 0, 0, {0x33}},
        {16, 0xF800, 0x07E0, 0x001F, native_bytes(Uint16{0x2233})},
        {24, 0xFF0000, 0x00FF00, 0x0000FF, {0x33, 0x22, 0x11}},
        {32, 0xFF0000, 0x00FF00, 0x0000FF, native_bytes(pixel_colour)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        const OwnedSurface surface =
            own(SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 3, c.bits, c.rmask, c.gmask, c.bmask, 0));
        ASSERT_NE(surface, nullptr) << ml_error();
        // Pitch times height also covers any padding at the row ends, so the comparison below
        // finds a stray byte anywhere in the buffer.
        const auto size = static_cast<std::size_t>(surface->pitch * surface->h);
        std::memset(surface->pixels, 0, size);
        ml_putpixel(surface.get(), 2, 1, pixel_colour);

        std::vector<Uint8> expected(size, 0);
        // One full row plus two pixels: with 24 bits that is the pitch plus 6 bytes.
        const auto at = surface->pitch + 2 * (c.bits / 8);
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + at);
        const auto* raw = static_cast<const Uint8*>(surface->pixels);
        EXPECT_EQ(std::vector<Uint8>(raw, raw + size), expected);
    }
}

// --- event records -------------------------------------------------------------------------

// Each record is filled over its whole size, which the sanitizer checks against the allocation.
TEST_F(SdlLayerTest, EventBytesOneAndTwoFollowTheEventKind) {
    struct Case {
        const char* what;
        SDL_Event event;
        std::int32_t tag, second, third;
    };
    SDL_Event active{};
    // The state flags are 2 for input focus and 4 for active, which makes the expected third value
    // 6.
    active.active = {SDL_ACTIVEEVENT, 1, SDL_APPINPUTFOCUS | SDL_APPACTIVE};
    SDL_Event press{};
    // For a button the third value is the button number, 3 for the right one, and not the pressed
    // state that follows it.
    press.button = {SDL_MOUSEBUTTONDOWN, 2, SDL_BUTTON_RIGHT, SDL_PRESSED, 100, 200};
    SDL_Event motion{};
    // SDL_BUTTON makes one bit per button: button 1 gives 1 and button 3 gives 4, together the
    // expected 5.
    motion.motion = {SDL_MOUSEMOTION, 1, SDL_BUTTON(1) | SDL_BUTTON(3), 5, 6, -1, -2};
    SDL_Event user{};
    // The code 2 must not turn up in either byte; user and quit events are expected to report 0
    // for both.
    user.user = {SDL_USEREVENT, 2, nullptr, nullptr};
    SDL_Event quit{};
    quit.quit = {SDL_QUIT};
    const Case cases[] = {
        {"key down", key_event(SDL_KEYDOWN, SDLK_RIGHT, {.which = 3, .state = SDL_PRESSED}), 2, 3,
         1},
        {"key up", key_event(SDL_KEYUP, SDLK_q, {.state = SDL_RELEASED}), 3, 0, 0},
        {"active", active, 1, 1, 6},
        {"button press", press, 5, 2, 3},
        {"motion", motion, 4, 1, 5},
        {"user", user, 24, 0, 0},
        {"quit", quit, 12, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EventRecord record = ml_newevent();
        ASSERT_NE(record, nullptr);
        *record = c.event;
        EXPECT_EQ(ml_eventtag(record), c.tag);
        EXPECT_EQ(ml_event8_2nd(record), c.second);
        EXPECT_EQ(ml_event8_3rd(record), c.third);
        // The record is released with std::free, so ml_newevent has to hand out malloc memory;
        // delete would not match.
        std::free(record);
    }
}

TEST_F(SdlLayerTest, KeyFieldsAreZeroExtended) {
    EventRecord record = ml_newevent();
    ASSERT_NE(record, nullptr);
    *record = key_event(SDL_KEYDOWN, SDLK_UP,
                        {.state = SDL_PRESSED,
                         .mod = static_cast<SDLMod>(KMOD_LSHIFT | KMOD_RCTRL | KMOD_MODE),
                         .unicode = 0xFFFF});
    EXPECT_EQ(ml_event_keyboard_sym(record), 273);
    // Left shift 0x0001, right control 0x0080 and mode 0x4000 add up to 0x4081, which reaches past
    // the low byte, so a getter that read a single byte would fail.
    EXPECT_EQ(ml_event_keyboard_mod(record), 0x4081);
    // With its top bit set, 0xFFFF would come back as -1 if the field were sign-extended.
    EXPECT_EQ(ml_event_keyboard_unicode(record), 65535);
    std::free(record);
}

TEST_F(SdlLayerTest, KeyEventTakenFromSdlsQueueReadsBack) {
    // Older key events would be delivered first, so they are removed before the push.
    take_events(SDL_KEYEVENTMASK);
    SDL_Event pushed = key_event(SDL_KEYDOWN, SDLK_RIGHT,
                                 {.state = SDL_PRESSED, .mod = KMOD_LSHIFT, .unicode = 0x41});
    ASSERT_EQ(SDL_PushEvent(&pushed), 0);
    EventRecord record = ml_newevent();
    ASSERT_NE(record, nullptr);
    // SDL writes a complete SDL_Event through this pointer, so the record must be at least that
    // large.
    ASSERT_EQ(SDL_PeepEvents(record, 1, SDL_GETEVENT, SDL_KEYEVENTMASK), 1);
    EXPECT_EQ(ml_eventtag(record), SDL_KEYDOWN);
    EXPECT_EQ(ml_event8_3rd(record), SDL_PRESSED);
    EXPECT_EQ(ml_event_keyboard_sym(record), 275);
    EXPECT_EQ(ml_event_keyboard_mod(record), KMOD_LSHIFT);
    EXPECT_EQ(ml_event_keyboard_unicode(record), 0x41);
    std::free(record);
}

// --- mouse ---------------------------------------------------------------------------------

TEST_F(SdlLayerTest, MousePositionIsReadPerAxis) {
    // The two coordinates differ, so swapped axes would show. The pump afterwards lets SDL take in
    // the move before the position is read.
    SDL_WarpMouse(100, 50);
    SDL_PumpEvents();
    EXPECT_EQ(ml_mouse_x(), 100);
    EXPECT_EQ(ml_mouse_y(), 50);
    EXPECT_EQ(ml_mouse_buttons(), 0);
}

// --- clock ---------------------------------------------------------------------------------

TEST_F(SdlLayerTest, TimerCallbackPostsOneClockEventAndKeepsThePeriod) {
    take_events(SDL_EVENTMASK(SDL_USEREVENT));
    // The period travels inside the pointer argument. The first argument is 17 to prove that the
    // returned 250 comes from the pointer; SDL uses the returned value as the next interval.
    EXPECT_EQ(timer_cb(17, reinterpret_cast<void*>(std::uintptr_t{250})), 250u);
    const auto events = take_events(SDL_EVENTMASK(SDL_USEREVENT));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].user.code, 2);
    EXPECT_EQ(events[0].user.data1, nullptr);
    EXPECT_EQ(events[0].user.data2, nullptr);
}

// The wait sleeps on this pipe, so each push must leave it readable; and the timer thread must
// never block on it, however long nobody empties it.
TEST_F(SdlLayerTest, EveryClockEventMakesTheWakeUpReadableAndNeverBlocks) {
    const int wakeup = ml_clock_wakeup();
    ASSERT_GE(wakeup, 0);
    EXPECT_EQ(ml_clock_wakeup(), wakeup) << "one pipe for the whole run";
    // Reads until the pipe is empty and returns the number of bytes taken. The loop relies on a
    // non-blocking read end: an empty pipe has to give -1 here, since a blocking read would hang
    // the test.
    const auto drain = [&] {
        std::array<char, 4096> sink{};
        std::size_t taken = 0;
        for (ssize_t n = 0; (n = ::read(wakeup, sink.data(), sink.size())) > 0;) {
            taken += static_cast<std::size_t>(n);
        }
        return taken;
    };
    const auto readable = [&] {
        // A timeout of 0 makes poll report the present state without waiting.
        pollfd watched{wakeup, POLLIN, 0};
        return ::poll(&watched, 1, 0) == 1;
    };
    // 200000 pushes with no reader exceed the usual 64 KiB pipe capacity on Linux, so a blocking
    // write in the callback would hang in the last round.
    for (const int pushes : {1, 3, 200000}) {
        SCOPED_TRACE(pushes);
        // Queue and pipe are both emptied, because leftovers from an earlier test or round would
        // make the pipe readable before the first push.
        take_events(SDL_EVENTMASK(SDL_USEREVENT));
        drain();
        EXPECT_FALSE(readable());
        for (int i = 0; i < pushes; ++i) {
            timer_cb(250, reinterpret_cast<void*>(std::uintptr_t{250}));
        }
        EXPECT_TRUE(readable());
        const std::size_t bytes = drain();
        EXPECT_GE(bytes, 1u);
        // At most one byte per push. Fewer are accepted because a full pipe takes no more, and a
        // single byte is enough to wake the reader.
        EXPECT_LE(bytes, static_cast<std::size_t>(pushes));
        take_events(SDL_EVENTMASK(SDL_USEREVENT));
    }
}

TEST_F(SdlLayerTest, ClockEventsPileUpUnmergedWhileNobodyReads) {
    take_events(SDL_EVENTMASK(SDL_USEREVENT));
    // ml_stopclock reports failure on standard output, so an empty capture shows that the running
    // clock was found and stopped.
    testing::internal::CaptureStdout();
    const TimerHandle clock = ml_startclock(5);
    ASSERT_NE(clock, 0u);
    SDL_Delay(150);
    ml_stopclock(clock);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    const auto events = take_events(SDL_EVENTMASK(SDL_USEREVENT));
    // 150 ms at a period of 5 ms allows about 30 ticks; asking for just 3 keeps the test steady on
    // a slow machine while still proving that waiting events are not merged into one.
    EXPECT_GE(events.size(), 3u);
    for (const auto& event : events) {
        EXPECT_EQ(event.user.code, 2);
        EXPECT_EQ(event.user.data1, nullptr);
    }
    // Six periods pass here, so a timer that survived the stop would have posted again.
    SDL_Delay(30);
    EXPECT_TRUE(take_events(SDL_EVENTMASK(SDL_USEREVENT)).empty()) << "the clock kept running";
}

TEST_F(SdlLayerTest, StoppingAClockThatDoesNotRunSaysSo) {
    const TimerHandle clock = ml_startclock(1000);
    ASSERT_NE(clock, 0u);
    ml_stopclock(clock);
    // The capture starts after the first stop, so the expected message can come only from the
    // second one, which uses a handle that is no longer running.
    testing::internal::CaptureStdout();
    ml_stopclock(clock);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error stopping clock.\n");
}

}  // namespace
}  // namespace vantu
