// A long game of random events through the real event loop on SDL's dummy video driver.
//
// A producer thread keeps SDL's small queue fed with 100,000 events of every kind the game sees
// (arrows, Return, unmapped keys, key releases, mouse motion and presses, clock ticks, other
// event types), Q last, while the main thread runs run_event_loop. The same sequence is replayed
// through make_move and initial_state. Every 1,000 events the producer lets the queue run dry
// and fingerprints the frame on screen; each fingerprint must match a redraw of the replay's
// state at that point, and resident memory must stay flat from the 10,000th event on.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/event_loop.hpp"
#include "game/rules.hpp"
#include "render/draw.hpp"
#include "support/sanitizers.hpp"
#include "support/sdl_events.hpp"
#include "support/surface_pixels.hpp"

namespace vantu {
namespace {

constexpr std::size_t event_count = 100'000;
constexpr std::size_t early_events = 10'000;
constexpr std::size_t check_every = 1'000;
// A leak of one small allocation per turn would add about 3 MB over the run; noise stays far
// below this.
constexpr long rss_slack_bytes = 512 * 1024;

using kit::built_with_asan;

long resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    long total = 0;
    long resident = 0;
    statm >> total >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// A sheet whose every 4 x 4 block has its own colour, with some cyan-made-clear holes.
Surface fixture_sheet(std::int32_t width, std::int32_t height, std::uint32_t seed) {
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const auto block = static_cast<std::uint32_t>((y / 4) * 64 + x / 4);
            const std::uint32_t colour = 0xFF000000u | ((block * 2654435761u + seed) & 0xFFFFFFu);
            pixels.push_back((x + y) % 7 == 0 ? 0u : colour);
        }
    }
    return ml_newsurface(width, height, pixels);
}

// FNV-1a over the visible pixels, so a hundred frames can be kept.
std::uint64_t fingerprint(Surface screen) {
    std::uint64_t hash = 14695981039346656037u;
    const kit::PixelReadBack pixels(screen);
    for (int y = 0; y < screen->h; ++y) {
        for (const std::uint32_t word : pixels.row(y)) {
            hash = (hash ^ (word & 0x00FFFFFFu)) * 1099511628211u;
        }
    }
    return hash;
}

bool is_checkpoint(std::size_t index) {
    return (index + 1) % check_every == 0;
}

std::size_t events_waiting() {
    static SDL_Event peeked[128];
    return static_cast<std::size_t>(SDL_PeepEvents(peeked, 128, SDL_PEEKEVENT, SDL_ALLEVENTS));
}

// Symbols up to 1023 go beyond SDLKey's values; the builder stores them as the raw word.
SDL_Event key_event(Uint8 type, int symbol) {
    return kit::key_event(
        type, symbol, {.state = type == SDL_KEYDOWN ? Uint8{SDL_PRESSED} : Uint8{SDL_RELEASED}});
}

// The event sequence, drawn from the seed; Q only as the very last event.
std::vector<SDL_Event> make_events(std::uint32_t seed) {
    std::mt19937 random(seed);
    const int arrows[] = {SDLK_UP, SDLK_DOWN, SDLK_RIGHT, SDLK_LEFT};
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<SDL_Event> events;
    events.reserve(event_count);
    while (events.size() + 1 < event_count) {
        SDL_Event event{};
        if (is_checkpoint(events.size())) {
            // Checkpoints draw nothing, so the frame is settled once the queue is dry.
            event.type = SDL_MOUSEMOTION;
            events.push_back(event);
            continue;
        }
        // Out of 1000. Restarts are rare enough that about a quarter of the games run out of
        // pieces; the events that redraw are few, as a full frame costs far more than a turn.
        const int roll = pick(1000);
        if (roll < 60) {
            event = key_event(SDL_KEYDOWN, arrows[pick(4)]);
        } else if (roll < 61) {
            event = key_event(SDL_KEYDOWN, SDLK_RETURN);
        } else if (roll < 62) {
            event.type = SDL_MOUSEBUTTONDOWN;
            event.button.button = static_cast<Uint8>(1 + pick(5));
            event.button.state = SDL_PRESSED;
        } else if (roll < 300) {
            int symbol = pick(1024);
            while (symbol == SDLK_RETURN || symbol == SDLK_q ||
                   (symbol >= SDLK_UP && symbol <= SDLK_LEFT)) {
                symbol = pick(1024);
            }
            event = key_event(SDL_KEYDOWN, symbol);
        } else if (roll < 480) {
            // Releases of any key, Q and the arrows included, do nothing.
            event = key_event(SDL_KEYUP, roll < 340 ? SDLK_q : pick(400));
        } else if (roll < 730) {
            event.type = SDL_MOUSEMOTION;
            event.motion.x = static_cast<Uint16>(pick(640));
            event.motion.y = static_cast<Uint16>(pick(480));
        } else if (roll < 800) {
            event.type = SDL_MOUSEBUTTONUP;
            event.button.button = static_cast<Uint8>(1 + pick(5));
            event.button.state = SDL_RELEASED;
        } else if (roll < 820) {
            event.type = SDL_USEREVENT;
            event.user.code = 2;
        } else {
            const Uint8 others[] = {SDL_ACTIVEEVENT, SDL_JOYAXISMOTION, SDL_VIDEOEXPOSE,
                                    static_cast<Uint8>(SDL_USEREVENT + 1)};
            event.type = others[pick(4)];
        }
        events.push_back(event);
    }
    events.push_back(key_event(SDL_KEYDOWN, SDLK_q));
    return events;
}

struct Model {
    GameState state;
    Highlight highlight;
    int cursor_visible = 1;
};

// The rules applied to the same sequence, without the loop: the model at every checkpoint.
std::vector<Model> replay(const std::vector<SDL_Event>& events, const GameState& initial) {
    Model model{initial, {}, 1};
    std::vector<Model> checkpoints;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const SDL_Event& event = events[i];
        if (event.type == SDL_KEYDOWN) {
            int symbol = 0;
            std::memcpy(&symbol, &event.key.keysym.sym, sizeof symbol);
            if (symbol >= SDLK_UP && symbol <= SDLK_LEFT) {
                const Direction d = symbol == SDLK_UP     ? Direction::Up
                                    : symbol == SDLK_DOWN ? Direction::Down
                                    : symbol == SDLK_LEFT ? Direction::Left
                                                          : Direction::Right;
                MoveResult result = make_move(d, model.state);
                model.state = result.state;
                model.highlight = result.highlight;
            } else if (symbol == SDLK_RETURN) {
                model.state = initial;
                model.highlight.clear();
            }
        } else if (event.type == SDL_MOUSEBUTTONDOWN) {
            model.state = initial;
            model.highlight.clear();
        } else if (event.type == SDL_USEREVENT) {
            model.cursor_visible ^= 1;
        }
        if (is_checkpoint(i) || i + 1 == events.size()) {
            checkpoints.push_back(model);
        }
    }
    return checkpoints;
}

std::uint32_t seed_from_environment() {
    const char* text = std::getenv("VANTU_SOAK_SEED");
    return text != nullptr ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10))
                           : 20240517u;
}

TEST(Soak, HundredThousandEventsKeepTheReplayedFramesWithFlatMemory) {
    const std::uint32_t seed = seed_from_environment();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (set VANTU_SOAK_SEED to repeat)");

    ASSERT_EQ(ml_init(), 1);
    Surface screen = ml_makescreen(640, 480);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    DrawContext context{fixture_sheet(96, 72, 7), fixture_sheet(128, 96, 101), screen, 1};
    const GameState initial = initial_state();
    const KeyTable keys = key_table();
    redraw({}, initial, context);
    SDL_Event stale;
    while (SDL_PollEvent(&stale) == 1) {
    }

    const std::vector<SDL_Event> events = make_events(seed);
    const std::vector<Model> models = replay(events, initial);

    long rss_early = 0;
    std::size_t full_queue_retries = 0;
    std::vector<std::uint64_t> shown;
    std::thread producer([&] {
        for (std::size_t i = 0; i < events.size(); ++i) {
            SDL_Event event = events[i];
            // SDL 1.2 keeps 128 events; wait for the loop to make room.
            while (SDL_PushEvent(&event) != 0) {
                ++full_queue_retries;
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            if (is_checkpoint(i) && i + 1 < events.size()) {
                // Once the checkpoint event has been taken, every earlier one has been applied
                // and the loop only waits: the screen holds still until the next push.
                while (events_waiting() != 0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                }
                shown.push_back(fingerprint(screen));
            }
            if (i + 1 == early_events) {
                rss_early = resident_bytes();
            }
        }
    });
    const auto started = SDL_GetTicks();
    run_event_loop(initial, context, keys);
    const auto elapsed = SDL_GetTicks() - started;
    producer.join();
    const long rss_late = resident_bytes();
    // Q draws nothing: the last frame is still the one the final state was drawn with.
    shown.push_back(fingerprint(screen));

    std::printf(
        "soak: %zu events in %u ms, resident %ld KiB at %zu events and %ld KiB at %zu; "
        "%zu pushes found the queue full\n",
        events.size(), elapsed, rss_early / 1024, early_events, rss_late / 1024, events.size(),
        full_queue_retries);

    EXPECT_EQ(context.cursor_visible, models.back().cursor_visible);
    ASSERT_EQ(shown.size(), models.size());
    std::size_t games_ended = 0;
    for (std::size_t k = 0; k < models.size(); ++k) {
        const Model& model = models[k];
        DrawContext replayed = context;
        replayed.cursor_visible = model.cursor_visible;
        redraw(model.highlight, model.state, replayed);
        games_ended += model.state.queue.empty() ? 1u : 0u;
        EXPECT_EQ(shown[k], fingerprint(screen))
            << "after " << std::min((k + 1) * check_every, events.size())
            << " events the frame on screen is not the frame of the replayed state (score "
            << model.state.score << ", " << model.state.queue.size() << " pieces left)";
    }
    std::printf("soak: %zu frames checked, %zu of them after the queue ran out\n", models.size(),
                games_ended);

    // The game keeps its sheets to the end; the test hands its own back for the leak check.
    SDL_FreeSurface(context.font);
    SDL_FreeSurface(context.tiles);

    if (built_with_asan) {
        std::printf(
            "soak: resident memory not judged under AddressSanitizer (its quarantine "
            "holds freed blocks); LeakSanitizer judges leaks instead\n");
    } else {
        EXPECT_LE(rss_late - rss_early, rss_slack_bytes)
            << "resident memory grew from " << rss_early / 1024 << " KiB to " << rss_late / 1024
            << " KiB";
    }
}

}  // namespace
}  // namespace vantu
