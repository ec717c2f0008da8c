// What an SDL event means to the game: the key table and event translation.
#pragma once

#include <array>
#include <cstdint>

#include "platform/sdl_layer.hpp"

namespace vantu {

// Codes are fixed and do not follow Direction's.
enum class KeyCommand : std::uint8_t {
    MoveLeft = 0,
    MoveRight = 1,
    MoveDown = 2,
    MoveUp = 3,
    Quit = 4,
    Restart = 5,
    NoCommand = 6,
};

inline constexpr std::size_t key_symbols = 320;
using KeyTable = std::array<KeyCommand, key_symbols>;

struct GameEvent {
    enum class Kind : std::uint8_t {
        NoEvent = 0,
        MousePress = 1,
        Tick = 2,
        QuitRequest = 3,
        Key = 4
    };
    Kind kind = Kind::NoEvent;
    KeyCommand command = KeyCommand::NoCommand;  // meaningful for Key only
    friend bool operator==(const GameEvent&, const GameEvent&) = default;
};

// NoCommand everywhere but Return, Q and the four arrow keys.
KeyTable key_table();

// Reads only the event's type and, for a key press, its key symbol.
GameEvent translate_event(EventRecord event, const KeyTable& keys);

}  // namespace vantu
