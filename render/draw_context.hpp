// What every frame is drawn with: the three surfaces and the cursor's blink flag.
#pragma once

#include "platform/sdl_layer.hpp"

namespace vantu {

// Built once at start-up; the event loop flips `cursor_visible` on every clock tick and the
// drawing only reads it.
struct DrawContext {
    Surface font;
    Surface tiles;
    Surface screen;
    int cursor_visible = 1;  // 1 shown, 0 hidden
};

}  // namespace vantu
