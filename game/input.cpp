// The key table, the translation of SDL events into game events and the moves' directions.
#include "game/input.hpp"

namespace vantu {

namespace {

// SDL 1.2 event type codes; the game reads the type as a plain number.
constexpr std::int32_t key_down_event = 2;
constexpr std::int32_t key_up_event = 3;
constexpr std::int32_t mouse_motion_event = 4;
constexpr std::int32_t mouse_button_down_event = 5;
constexpr std::int32_t mouse_button_up_event = 6;
constexpr std::int32_t quit_event = 12;
constexpr std::int32_t user_event = 24;

// SDL 1.2 key symbols of the keys the game answers.
constexpr std::size_t return_key = 13;
constexpr std::size_t q_key = 113;
constexpr std::size_t up_key = 273;
constexpr std::size_t down_key = 274;
constexpr std::size_t right_key = 275;
constexpr std::size_t left_key = 276;

// Symbols outside 0 to 319 have no entry in the table and answer NoCommand instead of indexing
// past it.
KeyCommand command_for(std::int32_t symbol, const KeyTable& keys) {
    if (symbol < 0 || static_cast<std::size_t>(symbol) >= keys.size()) {
        return KeyCommand::NoCommand;
    }
    return keys[static_cast<std::size_t>(symbol)];
}

}  // namespace

// Mapped name by name because the codes disagree: MoveRight is 1 but Direction::Right is 2, so a
// cast would turn right into down.
std::optional<Direction> direction_of(KeyCommand command) {
    switch (command) {
        case KeyCommand::MoveLeft:
            return Direction::Left;
        case KeyCommand::MoveRight:
            return Direction::Right;
        case KeyCommand::MoveDown:
            return Direction::Down;
        case KeyCommand::MoveUp:
            return Direction::Up;
        case KeyCommand::Quit:
        case KeyCommand::Restart:
        case KeyCommand::NoCommand:
            return std::nullopt;
    }
    return std::nullopt;
}

KeyTable key_table() {
    KeyTable keys;
    // Has to come before the six entries, which it would otherwise erase. Without it the other
    // entries would be indeterminate, and a zero there would read as MoveLeft.
    keys.fill(KeyCommand::NoCommand);
    keys[return_key] = KeyCommand::Restart;
    keys[q_key] = KeyCommand::Quit;
    keys[up_key] = KeyCommand::MoveUp;
    keys[down_key] = KeyCommand::MoveDown;
    keys[right_key] = KeyCommand::MoveRight;
    keys[left_key] = KeyCommand::MoveLeft;
    return keys;
}

GameEvent translate_event(std::int32_t type, const std::function<std::int32_t()>& key_symbol,
                          const KeyTable& keys) {
    using Kind = GameEvent::Kind;
    switch (type) {
        case key_down_event:
            // A key without a command still makes a Key event, carrying NoCommand; that is not
            // equal to the NoEvent result of an ignored type.
            return {Kind::Key, command_for(key_symbol(), keys)};
        case key_up_event:
        case mouse_motion_event:
        case mouse_button_up_event:
            // The defaults of GameEvent make this NoEvent with NoCommand, the same answer as for
            // an unknown type.
            return {};
        case mouse_button_down_event:
            // The command keeps its NoCommand default here and in the two cases below, so whole
            // events can be compared with ==.
            return {Kind::MousePress};
        case quit_event:
            return {Kind::QuitRequest};
        case user_event:
            return {Kind::Tick};
        default:
            return {};
    }
}

}  // namespace vantu
