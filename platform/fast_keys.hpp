// Presses of one key faster than the X server's clock ticks, each kept as a press of its own.
#pragma once

#include <X11/Xlib.h>

namespace vantu {

// SDL reads a key's release followed less than 2 ms later by a press as the server's automatic
// repeat of a held key: it drops the release, and the key's next press counts as a repeat, which
// SDL 1.2 drops as well (it repeats no keys). Keys sent faster than that, by a program or a fast
// hand, were lost: most keys of a flood at full speed. From this call on, the display tells a
// held key's repeats apart from new presses (a repeat comes without a release), and a press that
// follows a release that closely reaches SDL stamped 2 ms after it, so that both count. Once per
// display connection; does nothing for one that cannot tell repeats apart.
void ml_keep_fast_key_presses(Display* display);

}  // namespace vantu
