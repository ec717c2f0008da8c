// The notice box: the dialog command lines, the choice of program and the fallback to stderr.
#include "app/messagebox.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vantu {
namespace {

namespace fs = std::filesystem;

// Text a shell would act on; it must reach the dialog untouched.
const std::string hostile = "It's \"done\"; $(touch pwned) `touch pwned` * \\n";

// Compares whole argument lists, so a changed order or a text split at its spaces fails. The text
// is always a single element: joined to --text= for zenity, and last on its own for kdialog and
// xmessage. Zenity also needs --no-markup, or it would read the text as markup. A program that
// isn't known gets an empty list.
TEST(DialogCommand, EachProgramGetsTheCaptionAndTheTextAsOneArgument) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"zenity", {"zenity", "--info", "--title=message", "--text=" + hostile, "--no-markup"}},
        {"kdialog", {"kdialog", "--title", "message", "--msgbox", hostile}},
        {"xmessage", {"xmessage", "-title", "message", "-center", "-default", "okay", hostile}},
        {"notify-send", {}},
    };
    for (const auto& [program, want] : cases) {
        EXPECT_EQ(dialog_command(program, hostile), want) << program;
    }
}

// A PATH holding only fake dialog programs that record their arguments.
class MessageboxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/vantu-messagebox-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The old values have to be saved before the lines below overwrite them, as TearDown
        // restores from these copies.
        save("PATH", saved_path_);
        save("DISPLAY", saved_display_);
        save("WAYLAND_DISPLAY", saved_wayland_);
        setenv("PATH", dir_.c_str(), 1);
        // Only needs to be set: the fakes open no window, so no display has to exist under this
        // name.
        setenv("DISPLAY", ":97", 1);
        // Leaves DISPLAY as the one variable that decides whether there is a display.
        unsetenv("WAYLAND_DISPLAY");
    }

    void TearDown() override {
        restore("PATH", saved_path_);
        restore("DISPLAY", saved_display_);
        restore("WAYLAND_DISPLAY", saved_wayland_);
        fs::remove_all(dir_);
    }

    // A variable that isn't set leaves the optional empty, which keeps it apart from one set to an
    // empty string.
    static void save(const char* name, std::optional<std::string>& into) {
        if (const char* value = std::getenv(name)) {
            into = value;
        }
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            // The variable was absent before the test, so it is removed again and not set to an
            // empty value.
            unsetenv(name);
        }
    }

    // A fake that waits a little, as a player would, then records its arguments and exits.
    void install(const std::string& program, int status = 0,
                 fs::perms perms = fs::perms::owner_all) {
        const fs::path script = dir_ / program;
        // PATH holds only the fakes, so sleep is named by its full path. Each argument is written
        // with a zero byte after it, which keeps spaces, quotes and newlines inside an argument
        // intact. Streaming a path puts it in quotes, so the redirection gets a single word. The
        // temporary stream closes at the end of the statement, so the script is complete before
        // anything runs it.
        std::ofstream(script) << "#!/bin/sh\n/bin/sleep 0.2\nprintf '%s\\0' \"$0\" \"$@\" > "
                              << (dir_ / (program + ".args")) << "\nexit " << status << "\n";
        fs::permissions(script, perms);
    }

    // The arguments the fake was run with, or nothing when it never ran.
    std::optional<std::vector<std::string>> recorded(const std::string& program) const {
        std::ifstream in(dir_ / (program + ".args"), std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        const std::string all{std::istreambuf_iterator<char>(in), {}};
        std::vector<std::string> args;
        // Each argument ends at its zero byte. For "a\0b\0", 4 bytes long, start goes 0, 2, 4: the
        // first two give "a" and "b", and the third ends the loop.
        for (std::size_t start = 0; start < all.size();) {
            const std::size_t end = all.find('\0', start);
            args.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        // The script records $0, the path it was started by. Cutting it to the file name makes it
        // comparable with the first element of dialog_command.
        args.front() = fs::path(args.front()).filename();
        return args;
    }

    std::string shown_with_stderr(const std::string& text) const {
        testing::internal::CaptureStderr();
        messagebox(text);
        return testing::internal::GetCapturedStderr();
    }

    fs::path dir_;
    std::optional<std::string> saved_path_, saved_display_, saved_wayland_;
};

TEST_F(MessageboxTest, RunsTheFirstProgramFoundWithoutAShellAndWaitsForIt) {
    install("xmessage");
    install("zenity");
    // The current folder belongs to the whole process, so it is put back before TearDown removes
    // dir_.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir_);
    const std::string err = shown_with_stderr(hostile);
    fs::current_path(cwd);

    // The fake records only as it ends, so finding the record proves the wait.
    EXPECT_EQ(recorded("zenity"), dialog_command("zenity", hostile));
    // Both fakes are installed, so this shows that zenity comes before xmessage and that a box
    // which worked isn't followed by a second one.
    EXPECT_FALSE(recorded("xmessage"));
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
    EXPECT_EQ(err, "");
}

TEST_F(MessageboxTest, SkipsProgramsThatCannotStart) {
    // The file is there but has no execute permission, so finding the name isn't enough: the start
    // fails and the next program has its turn.
    install("zenity", 0, fs::perms::owner_read | fs::perms::owner_write);
    install("xmessage");
    EXPECT_EQ(shown_with_stderr("SDL failed to initialize."), "");
    EXPECT_EQ(recorded("xmessage"), dialog_command("xmessage", "SDL failed to initialize."));
}

TEST_F(MessageboxTest, TheTextGoesToStandardErrorWhenNoBoxCanBeShown) {
    struct Case {
        std::string name;
        std::optional<int> fake_status;  // none: no dialog program at all
        bool display;
        bool fake_runs;
    };
    // The last row differs from the others in that the dialog does start. Its status 1 counts as
    // not shown, so the text must appear on standard error as well.
    const std::vector<Case> cases = {
        {"no dialog program", std::nullopt, true, false},
        {"no display", 0, false, false},
        {"the dialog fails", 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the script and the record of the case before, which would otherwise pass for this
        // case's own.
        fs::remove(dir_ / "kdialog");
        fs::remove(dir_ / "kdialog.args");
        if (c.fake_status) {
            install("kdialog", *c.fake_status);
        }
        if (c.display) {
            setenv("DISPLAY", ":97", 1);
        } else {
            unsetenv("DISPLAY");
        }
        // The fallback writes the text followed by one newline.
        EXPECT_EQ(shown_with_stderr("Uncaught exception: Div / Div"),
                  "Uncaught exception: Div / Div\n");
        // In the row without a display the program is installed and would work, so a missing
        // record shows that it wasn't even tried.
        EXPECT_EQ(recorded("kdialog").has_value(), c.fake_runs);
    }
}

}  // namespace
}  // namespace vantu
