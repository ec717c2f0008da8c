// ml_waitevent under a real X server, beside SDL's own SDL_WaitEvent in the same run: clock
// ticks and key presses reach their redraw sooner, events come out oldest first, and between
// events the waiting thread sleeps. The figures themselves, and the goals on them, are the
// benchmark's (./bench.sh, the wait probe); here the two waits meet the same load, so the
// comparison holds on a busy machine or on two processors.
#include "platform/event_wait.hpp"

// GoogleTest before Xlib, whose macros (None among them) would break its templates.
#include <gtest/gtest.h>
// clang-format off
#include <SDL.h>
// clang-format on

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "game/game_state.hpp"
#include "platform/event_queue.hpp"
#include "platform/sdl_layer.hpp"
#include "render/draw.hpp"
#include "support/wait_timing.hpp"
#include "support/xvfb_server.hpp"

namespace vantu {
namespace {

constexpr int sample_count = 20;

void print(const char* what, const testing::Delays& ours, const testing::Delays& sdls) {
    std::printf(
        "%s to redraw: ml_waitevent median %.3f ms, mean %.3f, worst %.3f; SDL_WaitEvent median "
        "%.3f ms, mean %.3f, worst %.3f\n",
        what, ours.median(), ours.mean(), ours.worst(), sdls.median(), sdls.mean(), sdls.worst());
}

class EventWaitTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_FALSE(server().display().empty()) << "Xvfb did not start";
        // The typist below uses Xlib from a second thread.
        ASSERT_NE(XInitThreads(), 0);
        ASSERT_EQ(ml_init(), 1);
        context_.screen = ml_makescreen(640, 480);
        ASSERT_NE(context_.screen, nullptr) << SDL_GetError();
        std::vector<std::uint32_t> sheet(128 * 96);
        for (std::size_t i = 0; i < sheet.size(); ++i) {
            sheet[i] = i % 5 == 0 ? 0 : 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u);
        }
        context_.tiles = ml_newsurface(128, 96, sheet);
        context_.font = ml_newsurface(96, 72, sheet);
        redraw({}, state_, context_);
    }

    void SetUp() override { drain(); }

    // Takes whatever the window's start-up or an earlier test left in the queues, SDL's and the
    // game's own.
    static void drain() {
        SDL_Event event;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < until) {
            while (ml_pollevent(&event) == 1) {
            }
            SDL_Delay(5);
        }
    }

    static void redraw_frame() { redraw({}, state_, context_); }

    static bool is_tick(const SDL_Event& event) {
        return event.type == SDL_USEREVENT && event.user.code == 2;
    }

    static testing::XvfbServer& server() {
        static testing::XvfbServer made;
        return made;
    }

    static inline DrawContext context_{};
    static inline GameState state_ = initial_state();
};

// SDL's wait naps between looks, so it is late by half a nap; a wait that napped as it does
// would come out about even. Medians, so that one stall of a loaded machine decides nothing.
TEST_F(EventWaitTest, ClockTicksReachTheirRedrawSoonerThanThroughSdlsWait) {
    testing::StampedClock clock{timer_cb, reinterpret_cast<void*>(std::uintptr_t{40})};
    SDL_TimerID timer = SDL_AddTimer(40, testing::StampedClock::tick, &clock);
    ASSERT_NE(timer, nullptr);
    const auto [ours, sdls] = testing::alternate_arrivals(
        ml_waitevent, testing::sdl_own_wait, is_tick, clock.stamp, sample_count, redraw_frame);
    SDL_RemoveTimer(timer);
    print("tick", ours, sdls);
    EXPECT_LT(ours.median(), sdls.median() / 2);
}

TEST_F(EventWaitTest, KeyPressesReachTheirRedrawSoonerThanThroughSdlsWait) {
#ifndef VANTU_HAVE_XTEST
    GTEST_SKIP() << "built without libXtst, so no keys can be typed";
#else
    const Window target = testing::sdl_window();
    ASSERT_NE(target, 0u);
    const testing::Typist typist(target);
    const auto [ours, sdls] =
        testing::alternate_arrivals(ml_waitevent, testing::sdl_own_wait, testing::is_right_press,
                                    typist.stamp(), sample_count, redraw_frame);
    print("key", ours, sdls);
    EXPECT_LT(ours.median(), sdls.median() / 2);
#endif
}

TEST_F(EventWaitTest, EventsComeOutOldestFirst) {
    for (int code = 10; code < 15; ++code) {
        SDL_Event event{};
        event.user.type = SDL_USEREVENT;
        event.user.code = code;
        ASSERT_EQ(SDL_PushEvent(&event), 0);
    }
    for (int code = 10; code < 15; ++code) {
        SDL_Event event{};
        ASSERT_EQ(ml_waitevent(&event), 1);
        EXPECT_EQ(event.type, SDL_USEREVENT);
        EXPECT_EQ(event.user.code, code);
    }
}

// With only the 250 ms clock, the waiting thread gives up the processor about once a tick;
// SDL's own wait wakes every few milliseconds to look.
TEST_F(EventWaitTest, BetweenTicksTheWaitingThreadSleeps) {
    const TimerHandle clock = ml_startclock(250);
    ASSERT_NE(clock, 0u);
    const testing::Switches ours = testing::switches_while_waiting(ml_waitevent, is_tick, 8);
    const testing::Switches sdls =
        testing::switches_while_waiting(testing::sdl_own_wait, is_tick, 8);
    ml_stopclock(clock);
    std::printf(
        "8 ticks of waiting: ml_waitevent %lld voluntary and %lld involuntary switches, "
        "SDL_WaitEvent %lld and %lld\n",
        static_cast<long long>(ours.voluntary), static_cast<long long>(ours.involuntary),
        static_cast<long long>(sdls.voluntary), static_cast<long long>(sdls.involuntary));
    EXPECT_LT(ours.voluntary_per_tick(), sdls.voluntary_per_tick() / 2);
}

}  // namespace
}  // namespace vantu
