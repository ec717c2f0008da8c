// Input throughput of the real program under its own Xvfb: the fastest steady rate of keys,
// typed through XTest, at which every one of them reaches the board.
//
// Usage: input_probe <label> <program> <folder with the pictures> <key counter> <keys>
//                    <period µs>...
// The keys are whole games: Return, then 39 arrows each of which places a piece in the rules'
// replay, so every arrow changes the board and costs a redraw. A trial passes when the program took
// every press from SDL's queue (counted by the key counter library, loaded with LD_PRELOAD) and,
// within 4 s of the last key, its window shows the replay's frame of the last game (in either
// cursor phase, 24 colour bits). The periods are searched by bisection; one JSON line per
// trial, then the fastest period that passed. The program runs in this probe's environment as
// it was at the start, plus the counter.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "assets/charclass.hpp"
#include "assets/surfaces.hpp"
#include "bench/x11/game_window.hpp"
#include "game/game_state.hpp"
#include "game/rules.hpp"
#include "platform/sdl_layer.hpp"
#include "render/draw.hpp"
#include "support/surface_pixels.hpp"

namespace {

using namespace vantu;
using namespace vantu::bench;

constexpr int width = 640;
constexpr int height = 480;

// The keys and the state the rules give after all of them, from a fixed seed.
struct Script {
    std::vector<KeySym> keys;
    GameState state;
    Highlight highlight;
};

Script make_script(std::size_t count) {
    std::mt19937 random(20261224u);
    const auto symbol_of = [](Direction d) {
        switch (d) {
            case Direction::Left:
                return static_cast<KeySym>(XK_Left);
            case Direction::Down:
                return static_cast<KeySym>(XK_Down);
            case Direction::Right:
                return static_cast<KeySym>(XK_Right);
            case Direction::Up:
                return static_cast<KeySym>(XK_Up);
        }
        return static_cast<KeySym>(XK_Up);
    };
    Script script{{}, initial_state(), {}};
    while (script.keys.size() < count) {
        // Each game opens with Return, so 20 000 keys end on the 39th arrow of a whole game.
        if (script.keys.size() % 40 == 0 || script.state.queue.empty()) {
            script.keys.push_back(XK_Return);
            script.state = initial_state();
            script.highlight.clear();
            continue;
        }
        std::array<Direction, 4> order = all_directions;
        std::shuffle(order.begin(), order.end(), random);
        // The first direction that places a piece and is not the key just typed: SDL over X
        // takes a release and a press of the same key within 2 ms for the key's auto-repeat,
        // which no hand can type but a fast XTest stream does. Where only the key just typed
        // places a piece, another key that changes nothing goes between; where none places
        // one, a key that changes nothing.
        const KeySym previous = script.keys.empty() ? NoSymbol : script.keys.back();
        const auto places = [&](Direction d) {
            return make_move(d, script.state).state.queue.size() < script.state.queue.size();
        };
        Direction chosen = order[0];
        int best = -1;
        for (const Direction d : order) {
            const bool fresh = symbol_of(d) != previous;
            const int rank = places(d) ? (fresh ? 3 : 1) : (fresh ? 2 : 0);
            if (rank > best) {
                best = rank;
                chosen = d;
            }
        }
        if (best == 1) {
            for (const Direction d : order) {
                if (symbol_of(d) != previous) {
                    chosen = d;
                    break;
                }
            }
        }
        MoveResult result = make_move(chosen, script.state);
        script.state = result.state;
        script.highlight = result.highlight;
        script.keys.push_back(symbol_of(chosen));
    }
    return script;
}

// The frame of the script's last state with the cursor hidden and shown, as 0xRRGGBB words.
std::array<std::vector<std::uint32_t>, 2> expected_frames(const Script& script) {
    Surface screen = ml_makescreen(width, height);
    const CharClass separators = charspec(" \t\n\r\v");
    DrawContext context{newsurface_fromppm("vemo.ppm", separators),
                        newsurface_fromppm("tiles.ppm", separators), screen, 0};
    std::array<std::vector<std::uint32_t>, 2> frames;
    for (std::int32_t visible = 0; visible < 2; ++visible) {
        context.cursor_visible = visible;
        redraw(script.highlight, script.state, context);
        frames[static_cast<std::size_t>(visible)] = kit::surface_words(screen, 0xFFFFFFu);
    }
    return frames;
}

// Pixels of the window that differ from the nearer of the two frames; -1 if it is unreadable.
long differing_pixels(Display* display, Window window,
                      const std::array<std::vector<std::uint32_t>, 2>& frames) {
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return -1;
    }
    std::array<long, 2> differ{0, 0};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
            const auto i = static_cast<std::size_t>(y * width + x);
            differ[0] += pixel != frames[0][i] ? 1 : 0;
            differ[1] += pixel != frames[1][i] ? 1 : 0;
        }
    }
    XDestroyImage(image);
    return std::min(differ[0], differ[1]);
}

// Every key the script types, on three keycodes each: SDL over X takes a release and a press of
// the same keycode within 2 ms for the key's auto-repeat and drops the press. No hand types
// that, but a fast XTest stream does whenever the server stamps a few keys in one millisecond.
// Three keycodes an arrow, taken in turn, keep one keycode at least six keys apart. Return comes
// once in 40 keys and keeps its own keycode (SDL 2 reads no Return from a spare one).
constexpr int keycodes_per_arrow = 3;

using KeyCodes = std::vector<std::pair<KeySym, std::vector<KeyCode>>>;

// Gives spare keycodes (those with no symbol) the script's symbols, before the program starts,
// so that its SDL reads the keyboard with them. Empty when there are not enough spare ones.
KeyCodes spread_keys(Display* display, const std::vector<KeySym>& symbols) {
    int low = 0;
    int high = 0;
    XDisplayKeycodes(display, &low, &high);
    int per_code = 0;
    KeySym* map =
        XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &per_code);
    std::vector<KeyCode> spare;
    for (int code = low; code <= high; ++code) {
        bool empty = true;
        for (int column = 0; column < per_code; ++column) {
            empty = empty && map[(code - low) * per_code + column] == NoSymbol;
        }
        if (empty) {
            spare.push_back(static_cast<KeyCode>(code));
        }
    }
    XFree(map);
    KeyCodes table;
    for (const KeySym symbol : symbols) {
        const int wanted = symbol == XK_Return ? 1 : keycodes_per_arrow;
        std::vector<KeyCode> codes{XKeysymToKeycode(display, symbol)};
        while (static_cast<int>(codes.size()) < wanted && !spare.empty()) {
            KeySym mapped = symbol;
            XChangeKeyboardMapping(display, spare.back(), 1, &mapped, 1);
            codes.push_back(spare.back());
            spare.pop_back();
        }
        if (static_cast<int>(codes.size()) < wanted || codes[0] == 0) {
            return {};
        }
        table.emplace_back(symbol, codes);
    }
    XSync(display, False);
    return table;
}

struct Trial {
    bool passed = false;
    double sent_ms = 0;
    long differing = -1;
    std::int64_t taken = 0;
};

// The count the key counter keeps for one run of the program, in a file of its own.
class KeyCount {
  public:
    KeyCount() {
        char path[] = "/tmp/vantu-keys-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0 || ftruncate(fd, sizeof(std::int64_t)) != 0) {
            return;
        }
        path_ = path;
        void* mapped =
            mmap(nullptr, sizeof(std::int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        count_ = mapped == MAP_FAILED ? nullptr : static_cast<volatile std::int64_t*>(mapped);
    }
    KeyCount(const KeyCount&) = delete;
    KeyCount& operator=(const KeyCount&) = delete;
    ~KeyCount() {
        if (count_ != nullptr) {
            munmap(const_cast<std::int64_t*>(count_), sizeof(std::int64_t));
        }
        if (!path_.empty()) {
            unlink(path_.c_str());
        }
    }
    const std::string& path() const { return path_; }
    std::int64_t value() const { return count_ != nullptr ? *count_ : -1; }

  private:
    std::string path_;
    volatile std::int64_t* count_ = nullptr;
};

Trial run_trial(Display* display, const std::string& program, const std::string& folder,
                std::vector<std::string> environment, const std::string& counter,
                const KeyCodes& table, const Script& script,
                const std::array<std::vector<std::uint32_t>, 2>& frames, long period_us) {
    Trial trial;
    const KeyCount taken;
    environment.push_back("LD_PRELOAD=" + counter);
    environment.push_back("VANTU_BENCH_KEYS=" + taken.path());
    const pid_t pid = launch(program, folder, environment);
    Clock::time_point mapped;
    Clock::time_point shown;
    const Window window = first_frame(display, mapped, shown);
    if (window == 0) {
        end(pid);
        return trial;
    }
    // With no window manager the focus is set here; keys typed through XTest go to it.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    std::vector<KeyCode> codes;
    std::vector<std::size_t> turn(table.size(), 0);
    for (const KeySym symbol : script.keys) {
        for (std::size_t k = 0; k < table.size(); ++k) {
            if (table[k].first == symbol) {
                codes.push_back(table[k].second[turn[k]++ % table[k].second.size()]);
            }
        }
    }
    // A steady stream on a fixed schedule, so the mean period is the one asked for; a key that
    // is late goes at once, but never sooner than half a period after the one before, so a
    // hiccup here does not become a burst.
    const auto period = std::chrono::microseconds(period_us);
    const auto started = Clock::now();
    auto last = started - period;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        std::this_thread::sleep_until(
            std::max(started + static_cast<long>(i) * period, last + period / 2));
        last = Clock::now();
        XTestFakeKeyEvent(display, codes[i], True, CurrentTime);
        XTestFakeKeyEvent(display, codes[i], False, CurrentTime);
        XFlush(display);
    }
    XSync(display, False);
    trial.sent_ms = ms_between(started, Clock::now());

    const auto give_up = Clock::now() + std::chrono::seconds(4);
    const auto sent = static_cast<std::int64_t>(script.keys.size());
    while (Clock::now() < give_up) {
        trial.taken = taken.value();
        trial.differing = differing_pixels(display, window, frames);
        if (trial.differing == 0 && trial.taken == sent) {
            trial.passed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    end(pid);
    wait_gone(display);
    return trial;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fputs("usage: input_probe <label> <program> <folder> <keys> <period µs>...\n", stderr);
        return 2;
    }
    const std::string label = argv[1];
    char* resolved = realpath(argv[2], nullptr);
    const std::string program = resolved != nullptr ? resolved : argv[2];
    std::free(resolved);
    // Absolute, since this probe draws its frames from inside the folder.
    char* folder_path = realpath(argv[3], nullptr);
    const std::string folder = folder_path != nullptr ? folder_path : argv[3];
    std::free(folder_path);
    char* counter_path = realpath(argv[4], nullptr);
    const std::string counter = counter_path != nullptr ? counter_path : argv[4];
    std::free(counter_path);
    const auto count = static_cast<std::size_t>(std::atol(argv[5]));
    std::vector<long> periods;
    for (int i = 6; i < argc; ++i) {
        periods.push_back(std::atol(argv[i]));
    }
    std::sort(periods.begin(), periods.end());
    // Taken before this probe points SDL at its dummy driver for the expected frames.
    const std::vector<std::string> environment = environment_now();

    const ProbeDisplay probe_display("input_probe");
    Display* display = probe_display.display();
    if (display == nullptr) {
        return 1;
    }
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (XTestQueryExtension(display, &event_base, &error_base, &major, &minor) == False) {
        std::fputs("input_probe: the display has no XTest\n", stderr);
        return 1;
    }

    const Script script = make_script(count);
    const KeyCodes table = spread_keys(display, {XK_Left, XK_Down, XK_Right, XK_Up, XK_Return});
    if (table.empty()) {
        std::fputs("input_probe: too few spare keycodes on the X server\n", stderr);
        return 1;
    }
    std::array<std::vector<std::uint32_t>, 2> frames;
    try {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (chdir(folder.c_str()) != 0 || SDL_Init(SDL_INIT_VIDEO) < 0) {
            std::fputs("input_probe: cannot draw the expected frames\n", stderr);
            return 1;
        }
        frames = expected_frames(script);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "input_probe: %s\n", failure.what());
        return 1;
    }
    std::size_t arrows = 0;
    std::size_t repeated = 0;
    for (std::size_t i = 0; i < script.keys.size(); ++i) {
        arrows += script.keys[i] != XK_Return ? 1u : 0u;
        repeated += i > 0 && script.keys[i] == script.keys[i - 1] ? 1u : 0u;
    }
    if (repeated != 0) {
        std::fprintf(stderr, "input_probe: %zu keys repeat the key before them\n", repeated);
        return 1;
    }

    // Periods up to `high` are unknown; the search keeps the fastest that passed.
    std::size_t low = 0;
    std::size_t high = periods.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        const Trial trial = run_trial(display, program, folder, environment, counter, table, script,
                                      frames, periods[middle]);
        std::printf(
            "{\"kind\": \"input\", \"label\": \"%s\", \"period_us\": %ld, \"keys\": %zu, "
            "\"arrows\": %zu, \"taken\": %lld, \"passed\": %s, \"sent_ms\": %.1f, "
            "\"differing_pixels\": %ld}\n",
            label.c_str(), periods[middle], script.keys.size(), arrows,
            static_cast<long long>(trial.taken), trial.passed ? "true" : "false", trial.sent_ms,
            trial.differing);
        std::fflush(stdout);
        if (trial.passed) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    if (low < periods.size()) {
        std::printf("{\"kind\": \"input_best\", \"label\": \"%s\", \"period_us\": %ld}\n",
                    label.c_str(), periods[low]);
    } else {
        std::printf("{\"kind\": \"input_best\", \"label\": \"%s\", \"period_us\": null}\n",
                    label.c_str());
    }
    return 0;
}
