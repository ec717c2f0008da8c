// A modal notice for fatal failures, shown by the desktop's own dialog program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantu {

// The dialog programs tried in turn, by the name they are looked up under on PATH.
inline constexpr const char* dialog_programs[] = {"zenity", "kdialog", "xmessage"};

// The argument list (program name first) that has `program` show `text` captioned "message"
// until the player dismisses it. Empty for a program the game does not know.
std::vector<std::string> dialog_command(const std::string& program, const std::string& text);

// Shows `text` captioned "message" and returns once it is dismissed. Without a display, without
// a dialog program or when the dialog does not end cleanly, the text and a line feed go to
// standard error instead (as well), so it is never lost. A termination signal (SIGTERM, SIGINT,
// SIGHUP) to the game while the dialog is up ends the dialog too, and the text goes to standard
// error; a dialog never outlives the game.
void messagebox(const std::string& text);

// Writes all of `text` to standard error, in one piece where the system allows. A broken
// standard error loses the text but raises no SIGPIPE.
void write_standard_error(std::string_view text);

}  // namespace vantu
