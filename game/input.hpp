// What an SDL event means to the game: the key table, event translation and what a key moves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "game/game_state.hpp"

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

// The direction a move command sends the piece in, by name; nothing for the other commands.
std::optional<Direction> direction_of(KeyCommand command);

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

// The game event an SDL event of type `type` means. Only a key press carries a key symbol, so
// `key_symbol` is called for a key press and never otherwise.
GameEvent translate_event(std::int32_t type, const std::function<std::int32_t()>& key_symbol,
                          const KeyTable& keys);

}  // namespace vantu
