// What a key command moves, the key table, and translation reading a key symbol only when it must.
#include "game/input.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vantu {
namespace {

using Kind = GameEvent::Kind;

// SDL 1.2's codes, written out here so that the test does not borrow input.cpp's.
constexpr std::int32_t key_down = 2;
constexpr std::int32_t user_event = 24;
constexpr std::int32_t right_arrow = 275;

TEST(DirectionOf, MovesGoTheirNamedWayAndOtherCommandsNowhere) {
    // The command codes differ from the direction codes, so a plain cast would swap two.
    const std::vector<std::pair<KeyCommand, std::optional<Direction>>> cases = {
        {KeyCommand::MoveLeft, Direction::Left}, {KeyCommand::MoveRight, Direction::Right},
        {KeyCommand::MoveDown, Direction::Down}, {KeyCommand::MoveUp, Direction::Up},
        {KeyCommand::Quit, std::nullopt},        {KeyCommand::Restart, std::nullopt},
        {KeyCommand::NoCommand, std::nullopt},
    };
    for (const auto& [command, direction] : cases) {
        EXPECT_EQ(direction_of(command), direction) << static_cast<int>(command);
    }
}

TEST(TranslateEvent, ReadsTheKeySymbolOfAKeyPressOnly) {
    for (std::int32_t type = -1; type <= 256; ++type) {
        int reads = 0;
        const GameEvent event = translate_event(
            type,
            [&] {
                ++reads;
                return right_arrow;
            },
            key_table());
        EXPECT_EQ(reads, type == key_down ? 1 : 0) << "type " << type;
        if (type == key_down) {
            EXPECT_EQ(event, (GameEvent{Kind::Key, KeyCommand::MoveRight}));
        }
    }
    EXPECT_EQ(translate_event(
                  user_event, [] { return right_arrow; }, key_table()),
              GameEvent{Kind::Tick});
}

TEST(KeyTable, OnlySixKeysHaveCommands) {
    const KeyTable keys = key_table();
    std::size_t commands = 0;
    for (KeyCommand k : keys) {
        commands += k != KeyCommand::NoCommand ? 1U : 0U;
    }
    EXPECT_EQ(commands, 6U);
}

}  // namespace
}  // namespace vantu
