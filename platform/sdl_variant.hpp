// What the desktop's SDL and the page's SDL do differently, below the layer's own functions: each
// SDL has a file of its own that defines these, and sdl_common.cpp builds the rest on them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sdl_layer.hpp"

namespace vantu::detail {

// A layer pixel, 0xAARRGGBB, as the surface's memory holds it.
std::uint32_t stored_word(std::uint32_t argb);
// The value SDL_FillRect needs on `surface` for the layer's colour word.
std::uint32_t fill_word(Surface surface, std::uint32_t colour);
// Makes the surface's pixels readable and writable in memory; false, after saying why on standard
// error, when they cannot be.
bool lock_pixels(Surface surface);
// Hands what was written to the pixels back to SDL.
void unlock_pixels(Surface surface);

// Byte 1 (the device) or byte 2 (the axis, ball, hat or button) of a joystick event, whose
// fields both SDLs keep alike; 0 for any other event.
enum class JoystickByte { Device, Part };
std::int32_t joystick_byte(EventRecord event, JoystickByte byte);

// "Unable to initialize SDL. (<reason>)" on standard output.
void say_unable(const std::string& reason);
// SDL's own error, or a word that it gave none.
std::string sdl_reason();

}  // namespace vantu::detail
