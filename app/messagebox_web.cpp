// The notice in the page: the page's own dialog, and the browser's console as standard error.
#include <emscripten/emscripten.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "app/messagebox.hpp"

namespace vantu {

namespace {

// The page shows the text in its dialog, and in the console, and returns at once: a page cannot
// wait for the player without stopping itself. Without a page (under node) the console has it.
EM_JS(void, show_in_page, (const char* text), {
    const message = UTF8ToString(text);
    if (Module["vantuNotice"]) {
        Module["vantuNotice"](message);
    } else {
        console.error(message);
    }
});

}  // namespace

void messagebox(const std::string& text) {
    show_in_page(text.c_str());
}

// The page's standard error reaches the console, and the page shows it too (see page.js).
void write_standard_error(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace vantu
