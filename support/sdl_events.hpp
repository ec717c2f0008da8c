// SDL event records built by hand, for the tests that feed them to the layer, the loop or SDL.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace vantu::kit {

// An event of `type` with every other byte set to `background`: zero for a plain record, a
// garbage pattern to show that a reader looks only where it should.
inline SDL_Event filled_event(Uint8 type, unsigned char background = 0) {
    SDL_Event event;
    std::memset(&event, background, sizeof event);
    event.type = type;
    return event;
}

// The fields of a key record besides its type and symbol; those left unset keep the background.
struct KeyFields {
    std::optional<Uint8> which = std::nullopt;
    std::optional<Uint8> state = std::nullopt;
    std::optional<SDLMod> mod = std::nullopt;
    std::optional<Uint16> unicode = std::nullopt;
    unsigned char background = 0;
};

// A key record. The symbol is stored as the raw word, so that negative symbols and symbols
// beyond SDLKey's values can be written too.
inline SDL_Event key_event(Uint8 type, std::int32_t symbol, const KeyFields& fields = {}) {
    SDL_Event event = filled_event(type, fields.background);
    std::memcpy(&event.key.keysym.sym, &symbol, sizeof symbol);
    if (fields.which) {
        event.key.which = *fields.which;
    }
    if (fields.state) {
        event.key.state = *fields.state;
    }
    if (fields.mod) {
        event.key.keysym.mod = *fields.mod;
    }
    if (fields.unicode) {
        event.key.keysym.unicode = *fields.unicode;
    }
    return event;
}

}  // namespace vantu::kit
