// Event translation over real SDL event records, as the loop reads them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/event_loop.hpp"
#include "support/sdl_events.hpp"

namespace vantu {
namespace {

using Kind = GameEvent::Kind;

// Every byte of a record besides its type is garbage, so that anything read besides the type
// (and the key symbol, where a case sets it) shows up as a wrong answer.
constexpr unsigned char garbage = 0xA5;

// The base for the records below: a case starts from this and sets only the fields it is about,
// leaving the rest as garbage.
SDL_Event garbage_event(Uint8 type) {
    return kit::filled_event(type, garbage);
}

// Every key record carries the character 'Q', whichever key it stands for. A translation that went
// by the character and not by the symbol would turn the arrows into something else than their
// moves.
SDL_Event key_event(Uint8 type, std::int32_t symbol, SDLMod mod) {
    return kit::key_event(type, symbol, {.mod = mod, .unicode = 'Q', .background = garbage});
}

// One record and the event it must become. The name also serves as the test's name, so it has to
// be unique and made of letters and digits only.
struct Case {
    std::string name;
    SDL_Event event;
    GameEvent expected;
};

// GoogleTest finds this by its name and argument type and uses it to print a parameter; otherwise
// it would dump the bytes of the whole record.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

GameEvent key(KeyCommand command) {
    return {Kind::Key, command};
}

// The symbol may be any 32-bit number, not just a named key, so that the cases can go outside the
// key table on both sides.
SDL_Event key_down(std::int32_t symbol, SDLMod mod = KMOD_NONE) {
    return key_event(SDL_KEYDOWN, symbol, mod);
}

// The button is set to a real value so that the cases can show that it makes no difference: left,
// right and wheel presses give the same event.
SDL_Event mouse_button(Uint8 type, Uint8 button) {
    SDL_Event e = garbage_event(type);
    e.button.button = button;
    return e;
}

// Sets the code that a user event carries; the cases with 2 and 99 show that any code counts as a
// tick.
SDL_Event user_event(int code) {
    SDL_Event e = garbage_event(SDL_USEREVENT);
    e.user.code = code;
    return e;
}

class Translate : public testing::TestWithParam<Case> {};

TEST_P(Translate, GivesTheGameEvent) {
    // GetParam gives a const reference, so the record is copied before its address is handed on.
    Case c = GetParam();
    EXPECT_EQ(translate_record(&c.event, key_table()), c.expected);
}

// The symbols run over the edges of the table: 319 is its last entry, Power, Euro and Undo lie
// just above it, and the negative and far larger ones would reach outside it if used as an index
// unchecked. All of them must give a key event with NoCommand, while releases and the unrelated
// event types give the empty GameEvent{}. SDL_USEREVENT + 1 is among the latter, so only the first
// user type is a tick.
INSTANTIATE_TEST_SUITE_P(
    Events, Translate,
    testing::Values(
        Case{"Up", key_down(SDLK_UP), key(KeyCommand::MoveUp)},
        Case{"Down", key_down(SDLK_DOWN), key(KeyCommand::MoveDown)},
        Case{"Right", key_down(SDLK_RIGHT), key(KeyCommand::MoveRight)},
        Case{"Left", key_down(SDLK_LEFT), key(KeyCommand::MoveLeft)},
        Case{"Return", key_down(SDLK_RETURN), key(KeyCommand::Restart)},
        Case{"Q", key_down(SDLK_q), key(KeyCommand::Quit)},
        Case{"ShiftCapsQ", key_down(SDLK_q, SDLMod(KMOD_LSHIFT | KMOD_CAPS)),
             key(KeyCommand::Quit)},
        Case{"CtrlLeft", key_down(SDLK_LEFT, KMOD_LCTRL), key(KeyCommand::MoveLeft)},
        Case{"ShiftAlone", key_down(SDLK_LSHIFT, KMOD_LSHIFT), key(KeyCommand::NoCommand)},
        Case{"LetterA", key_down(SDLK_a), key(KeyCommand::NoCommand)},
        Case{"SymbolZero", key_down(0), key(KeyCommand::NoCommand)},
        Case{"LastTableEntry", key_down(319), key(KeyCommand::NoCommand)},
        Case{"Power", key_down(SDLK_POWER), key(KeyCommand::NoCommand)},
        Case{"Euro", key_down(SDLK_EURO), key(KeyCommand::NoCommand)},
        Case{"Undo", key_down(SDLK_UNDO), key(KeyCommand::NoCommand)},
        Case{"FarAbove", key_down(100000), key(KeyCommand::NoCommand)},
        Case{"MinusOne", key_down(-1), key(KeyCommand::NoCommand)},
        Case{"MostNegative", key_down(INT32_MIN), key(KeyCommand::NoCommand)},
        Case{"ArrowReleased", key_event(SDL_KEYUP, SDLK_UP, KMOD_NONE), GameEvent{}},
        Case{"QReleased", key_event(SDL_KEYUP, SDLK_q, KMOD_NONE), GameEvent{}},
        Case{"MouseMotion", garbage_event(SDL_MOUSEMOTION), GameEvent{}},
        Case{"LeftButton", mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT),
             GameEvent{Kind::MousePress}},
        Case{"RightButton", mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT),
             GameEvent{Kind::MousePress}},
        Case{"WheelDown", mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELDOWN),
             GameEvent{Kind::MousePress}},
        Case{"ButtonReleased", mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), GameEvent{}},
        Case{"WindowClosed", garbage_event(SDL_QUIT), GameEvent{Kind::QuitRequest}},
        Case{"ClockTick", user_event(2), GameEvent{Kind::Tick}},
        Case{"OtherUserCode", user_event(99), GameEvent{Kind::Tick}},
        Case{"Active", garbage_event(SDL_ACTIVEEVENT), GameEvent{}},
        Case{"Resize", garbage_event(SDL_VIDEORESIZE), GameEvent{}},
        Case{"Expose", garbage_event(SDL_VIDEOEXPOSE), GameEvent{}},
        Case{"JoystickButton", garbage_event(SDL_JOYBUTTONDOWN), GameEvent{}},
        Case{"SecondUserType", garbage_event(SDL_USEREVENT + 1), GameEvent{}},
        Case{"NoneType", garbage_event(SDL_NOEVENT), GameEvent{}}),
    [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

// Changes two entries against the standard table: a letter without a command gets one, and an
// arrow loses its own. A translation with fixed keys, or one that asked key_table() itself, would
// answer both the wrong way round.
TEST(Translate, LooksKeysUpInTheTableItIsGiven) {
    // This is a copy, so the changes stay within this test.
    KeyTable keys = key_table();
    keys[SDLK_a] = KeyCommand::MoveUp;
    keys[SDLK_UP] = KeyCommand::NoCommand;
    SDL_Event a = key_down(SDLK_a);
    SDL_Event up = key_down(SDLK_UP);
    EXPECT_EQ(translate_record(&a, keys), key(KeyCommand::MoveUp));
    EXPECT_EQ(translate_record(&up, keys), key(KeyCommand::NoCommand));
}

}  // namespace
}  // namespace vantu
