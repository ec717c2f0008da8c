// The event loop, apply_event and handle_event, on the real SDL with its dummy video driver.
#include "app/event_loop.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/rules.hpp"
#include "render/draw.hpp"
#include "support/sdl_events.hpp"
#include "support/surface_pixels.hpp"

namespace vantu {
namespace {

// Runs game events through the pure step apply_event, through handle_event, which also draws, and
// through run_event_loop and play, which read SDL's own queue. Results are judged by the state
// left behind and by the pixels on one screen shared by the whole suite. The expected picture is
// drawn by redraw onto that same screen, so a test copies the shown frame first and only then asks
// for the expected one. Filling the screen with marker beforehand makes any drawing, or its
// absence, visible.
constexpr std::uint32_t marker = 0x00123456;

using Frame = std::vector<std::uint32_t>;

// A sheet whose every 8 x 8 block has its own colour, so any wrong copy shows.
Surface block_sheet(std::int32_t width, std::int32_t height, std::uint32_t seed) {
    // Filled row by row from the top, the order in which the position of a pixel is y * width + x.
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // Numbers the blocks with 64 to a row, so numbers stay distinct for sheets up to 512
            // pixels wide. The pixel x = 17, y = 9 lies in block 1 * 64 + 2 = 66.
            const auto block = static_cast<std::uint32_t>((y / 8) * 64 + x / 8);
            // The product wraps in unsigned arithmetic. As the multiplier is odd, different block
            // numbers keep different low 24 bits, and adding the seed only shifts them all alike.
            // Block 0 with seed 17 becomes 0xFF000011.
            pixels.push_back(0xFF000000u | ((block * 2654435761u + seed) & 0x00FFFFFFu));
        }
    }
    return ml_newsurface(width, height, pixels);
}

// The screen is made once and serves every test of the suite, while the two sheets, the cursor
// flag and an emptied event queue are new for each test. A test may therefore change context_
// freely, but must not rely on what the screen holds when it starts.
class LoopTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Video has to be up before a screen can be asked for.
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        screen_ = ml_makescreen(640, 480);
        ASSERT_NE(screen_, nullptr) << SDL_GetError();
    }

    void SetUp() override {
        // The two seeds differ, so the same block number has another colour in each sheet and a
        // copy from the wrong sheet shows. The cursor starts as shown, which the tests rely on
        // when they expect a flag of 1.
        context_ = DrawContext{block_sheet(96, 72, 17), block_sheet(128, 96, 91), screen_, 1};
        SDL_Event stale;
        // Drops whatever SDL or an earlier test left in the queue, since run_event_loop reads the
        // same queue and would take it for input.
        while (SDL_PollEvent(&stale) == 1) {
        }
    }

    void TearDown() override {
        // Only the sheets belong to a single test. The screen has to outlive it for the tests that
        // follow.
        SDL_FreeSurface(context_.font);
        SDL_FreeSurface(context_.tiles);
    }

    static void TearDownTestSuite() { SDL_Quit(); }

    // Returns a copy of the pixels, so a frame taken earlier stays as it was when the screen is
    // drawn on again.
    Frame frame() const { return kit::surface_words(screen_, 0x00FFFFFFu); }

    // The picture redraw gives for this highlight, state and blink phase.
    Frame expected(const Highlight& highlight, const GameState& state, int cursor) {
        // The copy keeps the test's own cursor flag unchanged, but it still points to the same
        // screen, so redraw paints over what was shown. Take frame() before calling this.
        DrawContext copy = context_;
        copy.cursor_visible = cursor;
        redraw(highlight, state, copy);
        return frame();
    }

    void mark() const { SDL_FillRect(screen_, nullptr, marker); }
    // Must have as many words as the screen made in SetUpTestSuite has pixels, 640 * 480 = 307200,
    // or no comparison with frame() could succeed.
    Frame marked() const { return Frame(640 * 480, marker); }

    // SDL copies the record into its queue, so handing over the address of a parameter is enough.
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 0) << SDL_GetError(); }
    static void push_key(Uint8 type, SDLKey symbol) { push(kit::key_event(type, symbol)); }
    static void push_type(Uint8 type) { push(kit::filled_event(type)); }

    static inline Surface screen_ = nullptr;
    DrawContext context_{};
    const GameState initial_ = initial_state();
};

// A game two moves in, so a restart has something to undo.
LoopState played(const GameState& initial) {
    // The second move starts from the state of the first, and the highlight kept is that of the
    // second move alone.
    const MoveResult first = make_move(Direction::Right, initial);
    const MoveResult second = make_move(Direction::Up, first.state);
    return {second.state, second.highlight};
}

// Checks the decision apart from its effects: whatever the event, apply_event only returns a
// Change, and both the context's cursor flag and the marked screen must be as before.
TEST_F(LoopTest, ApplyEventWorksOutTheChangeAndDrawsNothing) {
    using Kind = GameEvent::Kind;
    const LoopState loop = played(initial_);
    // The reference is make_move itself, so these rows check which direction a command leads to,
    // not the rules of a move.
    const auto moved = [&](Direction d) {
        MoveResult result = make_move(d, loop.current);
        return std::optional<LoopState>{LoopState{result.state, result.highlight}};
    };
    const std::optional<LoopState> restart = LoopState{initial_, {}};
    // An empty next means the event leaves state and highlight alone. Rows that give only a kind
    // leave the event's command at its default.
    const struct {
        std::string name;
        GameEvent event;
        std::optional<LoopState> next;
        bool flip_cursor;
        bool quit;
    } cases[] = {
        {"NoEvent", {Kind::NoEvent}, std::nullopt, false, false},
        {"MousePress", {Kind::MousePress}, restart, false, false},
        {"Tick", {Kind::Tick}, std::nullopt, true, false},
        {"QuitRequest", {Kind::QuitRequest}, std::nullopt, false, true},
        {"MoveLeft", {Kind::Key, KeyCommand::MoveLeft}, moved(Direction::Left), false, false},
        {"MoveRight", {Kind::Key, KeyCommand::MoveRight}, moved(Direction::Right), false, false},
        {"MoveDown", {Kind::Key, KeyCommand::MoveDown}, moved(Direction::Down), false, false},
        {"MoveUp", {Kind::Key, KeyCommand::MoveUp}, moved(Direction::Up), false, false},
        {"Quit key", {Kind::Key, KeyCommand::Quit}, std::nullopt, false, true},
        {"Restart key", {Kind::Key, KeyCommand::Restart}, restart, false, false},
        {"NoCommand", {Kind::Key, KeyCommand::NoCommand}, std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mark();
        const Change change = apply_event(c.event, loop, initial_);
        EXPECT_EQ(change.flip_cursor, c.flip_cursor);
        EXPECT_EQ(change.quit, c.quit);
        // A redraw is due for a new state or a cursor flip and for nothing else. Tick has no next
        // state but flips, so it redraws; QuitRequest has neither, so it doesn't.
        EXPECT_EQ(change.redraws(), c.next.has_value() || c.flip_cursor);
        // Fatal on a mismatch, because the lines below read through change.next.
        ASSERT_EQ(change.next.has_value(), c.next.has_value());
        if (c.next) {
            EXPECT_EQ(change.next->current, c.next->current);
            EXPECT_EQ(change.next->highlight, c.next->highlight);
        }
        EXPECT_EQ(context_.cursor_visible, 1);
        EXPECT_TRUE(frame() == marked());
    }
}

// The result of handle_event tells the caller whether to go on, so it is false for both ways of
// quitting and true for events that are merely ignored.
TEST_F(LoopTest, EventsThatChangeNothingDrawNothing) {
    const struct {
        std::string name;
        GameEvent event;
        bool goes_on;
    } cases[] = {
        {"NoEvent", {GameEvent::Kind::NoEvent}, true},
        {"NoCommand", {GameEvent::Kind::Key, KeyCommand::NoCommand}, true},
        {"QuitRequest", {GameEvent::Kind::QuitRequest}, false},
        {"Quit key", {GameEvent::Kind::Key, KeyCommand::Quit}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopState loop = played(initial_);
        const LoopState before = loop;
        mark();
        EXPECT_EQ(handle_event(c.event, loop, initial_, context_), c.goes_on);
        EXPECT_EQ(loop.current, before.current);
        EXPECT_EQ(loop.highlight, before.highlight);
        EXPECT_EQ(context_.cursor_visible, 1);
        EXPECT_TRUE(frame() == marked());
    }
}

TEST_F(LoopTest, MousePressAndReturnRestartKeepingTheBlinkPhase) {
    for (const GameEvent event : {GameEvent{GameEvent::Kind::MousePress},
                                  GameEvent{GameEvent::Kind::Key, KeyCommand::Restart}}) {
        SCOPED_TRACE(static_cast<int>(event.kind));
        // Starts from a hidden cursor, because a restart that put the flag back to 1 would go
        // unnoticed if it were 1 already.
        context_.cursor_visible = 0;
        LoopState loop = played(initial_);
        // Without a real difference here, a restart that did nothing would pass.
        ASSERT_NE(loop.current, initial_);
        mark();
        EXPECT_TRUE(handle_event(event, loop, initial_, context_));
        // Has to be taken before expected() draws over the screen.
        const Frame shown = frame();
        EXPECT_EQ(loop.current, initial_);
        EXPECT_TRUE(loop.highlight.empty());
        EXPECT_EQ(context_.cursor_visible, 0);
        EXPECT_TRUE(shown == expected({}, initial_, 0));
    }
}

TEST_F(LoopTest, TickFlipsTheCursorAndKeepsTheHighlight) {
    // Any non-zero flag counts as shown.
    const std::vector<std::pair<int, int>> flips = {{1, 0}, {0, 1}, {5, 0}};
    // The pair {5, 0} tells a test for non-zero from a flip of the lowest bit, which would turn 5
    // into 4 and leave the cursor shown.
    for (const auto& [before_flag, after_flag] : flips) {
        SCOPED_TRACE(before_flag);
        context_.cursor_visible = before_flag;
        LoopState loop = played(initial_);
        const LoopState before = loop;
        mark();
        EXPECT_TRUE(handle_event({GameEvent::Kind::Tick}, loop, initial_, context_));
        const Frame shown = frame();
        EXPECT_EQ(context_.cursor_visible, after_flag);
        EXPECT_EQ(loop.current, before.current);
        EXPECT_EQ(loop.highlight, before.highlight);
        // Uses the highlight from before the tick, so a tick that drew without it would show in
        // the pixels.
        EXPECT_TRUE(shown == expected(before.highlight, before.current, after_flag));
    }
}

TEST_F(LoopTest, EachMoveKeyMovesTowardsItsNamedDirection) {
    // The command codes differ from the direction codes, so a plain cast would swap two.
    const std::vector<std::pair<KeyCommand, Direction>> moves = {
        {KeyCommand::MoveLeft, Direction::Left},
        {KeyCommand::MoveRight, Direction::Right},
        {KeyCommand::MoveDown, Direction::Down},
        {KeyCommand::MoveUp, Direction::Up},
    };
    // From the middle of the board every direction has room, so the four moves all differ.
    GameState start = make_move(Direction::Up, make_move(Direction::Up, initial_).state).state;
    // Two moves up and then two to the right. Only the states are carried on, so the highlights of
    // these moves play no part.
    start = make_move(Direction::Right, make_move(Direction::Right, start).state).state;
    for (const auto& [command, direction] : moves) {
        SCOPED_TRACE(static_cast<int>(command));
        // Each command starts again from the same state, so an error in one can't carry over into
        // the next.
        LoopState loop{start, {}};
        const MoveResult want = make_move(direction, start);
        mark();
        EXPECT_TRUE(handle_event({GameEvent::Kind::Key, command}, loop, initial_, context_));
        const Frame shown = frame();
        EXPECT_EQ(loop.current, want.state);
        EXPECT_EQ(loop.highlight, want.highlight);
        EXPECT_TRUE(shown == expected(want.highlight, want.state, 1));
    }
}

TEST_F(LoopTest, AMoveThatPlacesNothingStillClearsTheHighlightAndRedraws) {
    LoopState loop = played(initial_);
    // With no piece left in the queue a move has nothing to place, so the state must come back
    // equal.
    loop.current.queue.clear();
    // Planted by hand, as something for the empty move to clear.
    loop.highlight = {{9, 0}, {9, 1}};
    // Copied after the queue is emptied, since this is the state the move has to preserve.
    const GameState before = loop.current;
    mark();
    EXPECT_TRUE(
        handle_event({GameEvent::Kind::Key, KeyCommand::MoveLeft}, loop, initial_, context_));
    const Frame shown = frame();
    EXPECT_EQ(loop.current, before);
    EXPECT_TRUE(loop.highlight.empty());
    EXPECT_TRUE(shown == expected({}, before, 1));
}

TEST_F(LoopTest, LoopAppliesQueuedEventsOneByOneUntilQuit) {
    // One real move comes first, then three events that must do nothing: a key release, a mouse
    // motion and a key without a command. Three ticks take the cursor flag from 1 to 0, 1 and 0
    // again. The mouse press behind SDL_QUIT would restart the game if the loop read that far.
    push_key(SDL_KEYDOWN, SDLK_RIGHT);
    push_key(SDL_KEYUP, SDLK_RIGHT);
    push_type(SDL_MOUSEMOTION);
    push_key(SDL_KEYDOWN, SDLK_a);
    push_type(SDL_USEREVENT);
    push_type(SDL_USEREVENT);
    push_type(SDL_USEREVENT);
    push_type(SDL_QUIT);
    push_type(SDL_MOUSEBUTTONDOWN);

    run_event_loop(initial_, context_, key_table());
    const Frame shown = frame();

    // Three queued ticks are three flips; the move stays current through them.
    EXPECT_EQ(context_.cursor_visible, 0);
    const MoveResult moved = make_move(Direction::Right, initial_);
    EXPECT_TRUE(shown == expected(moved.highlight, moved.state, 0));
    // The loop took nothing after the quit.
    SDL_Event left{};
    // The press must be the very next event, which shows both that it was left in the queue and
    // that everything before it was taken.
    ASSERT_EQ(SDL_PollEvent(&left), 1);
    EXPECT_EQ(left.type, SDL_MOUSEBUTTONDOWN);
}

TEST_F(LoopTest, LoopRestartsOnAnyMouseButtonAndEndsOnQ) {
    push_key(SDL_KEYDOWN, SDLK_RIGHT);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEBUTTONDOWN;
    // A wheel step arrives as a button press too, so it restarts like any other button.
    wheel.button.button = SDL_BUTTON_WHEELDOWN;
    push(wheel);
    // No release of Q is queued, so this run also costs the one-second wait.
    push_key(SDL_KEYDOWN, SDLK_q);

    run_event_loop(initial_, context_, key_table());
    EXPECT_TRUE(frame() == expected({}, initial_, 1));
}

// Q ends the loop at once, but the window closes only once Q is up again (or a second has
// passed): what comes after the release stays in the queue, and a release that never comes
// costs the second.
TEST_F(LoopTest, QEndsTheLoopAndTheWindowWaitsForItsRelease) {
    mark();
    push_key(SDL_KEYDOWN, SDLK_q);
    // Pressed while the release of Q is awaited. The marked screen below shows that this move is
    // taken from the queue without being played.
    push_key(SDL_KEYDOWN, SDLK_RIGHT);
    // The release of another key must not end the wait; if it did, the release of Q would be the
    // event left over instead of the mouse press.
    push_key(SDL_KEYUP, SDLK_a);
    push_key(SDL_KEYUP, SDLK_q);
    push_type(SDL_MOUSEBUTTONDOWN);
    run_event_loop(initial_, context_, key_table());
    EXPECT_TRUE(frame() == marked());
    SDL_Event left{};
    ASSERT_EQ(SDL_PollEvent(&left), 1);
    EXPECT_EQ(left.type, SDL_MOUSEBUTTONDOWN);

    push_key(SDL_KEYDOWN, SDLK_q);
    // Only the wrong key is released this time, so nothing but the time limit can end the wait.
    push_key(SDL_KEYUP, SDLK_a);
    const Uint32 started = SDL_GetTicks();
    run_event_loop(initial_, context_, key_table());
    // The difference is unsigned, so it stays right even if the tick counter wraps between the two
    // readings.
    EXPECT_GE(SDL_GetTicks() - started, 1000u);
    // The waiting itself took the release of the other key off the queue.
    EXPECT_EQ(SDL_PollEvent(&left), 0);
}

TEST_F(LoopTest, QuitEndsTheLoopWithoutDrawing) {
    mark();
    push_type(SDL_QUIT);
    run_event_loop(initial_, context_, key_table());
    EXPECT_TRUE(frame() == marked());
}

using LoopDeathTest = LoopTest;

// A failure escaping the loop: a score at the 32-bit limit makes the next placement's scoring
// overflow. The notice (on standard error, with no display) and status 1, where a quit would
// end with 0.
TEST_F(LoopDeathTest, AFailureOutOfTheLoopIsShownAndEndsWithStatusOne) {
    GameState at_the_limit = initial_;
    // At 2147483647 any points added exceed the 32-bit range.
    at_the_limit.score = INT32_MAX;
    // The block runs in a child process, so its changes to the environment and the event queue
    // don't reach the later tests. The quit queued behind the move ends the child with 0 if the
    // move fails to overflow, so the test then reports a wrong status instead of hanging.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            push_key(SDL_KEYDOWN, SDLK_UP);
            push_type(SDL_QUIT);
            play(at_the_limit, context_, key_table());
        },
        ::testing::ExitedWithCode(1), "^Uncaught exception: Overflow / Overflow\n$");
}

}  // namespace
}  // namespace vantu
