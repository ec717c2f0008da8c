// The picture reader: its three stages, both whole decoders, and the fast one against the steps.
#include "assets/ppm.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "assets/charclass.hpp"
#include "failure/failure.hpp"
#include "support/charclass_model.hpp"

namespace vantu {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay outside the
// unnamed namespace, beside the type. A failed comparison then shows an image as "1x1 {10 20 30}"
// instead of raw bytes.
void PrintTo(const PpmImage& image, std::ostream* out) {
    *out << image.width << "x" << image.height << " {";
    for (std::size_t i = 0; i < image.samples.size(); ++i) {
        *out << (i == 0 ? "" : " ") << image.samples[i];
    }
    *out << "}";
}

namespace {

using namespace std::string_literals;

// Form feed is left out of this set, and the cases below rely on it: "\f5" stays one token, and
// "P3\f1 1 255" has no separate "P3" at its start.
const CharClass game_separators = charspec(" \t\n\r\v");

// Either the decoded image or the name of the failure.
using Outcome = std::variant<PpmImage, std::string>;

// Turns a thrown Failure into a comparable value, so success and failure can sit in one table and
// two decoders can be compared with ==. The name is kept and the message is not, so decoders agree
// when they raise the same kind of failure. An exception of another type passes through and fails
// the test.
template <typename Decode>
Outcome outcome_of(Decode decode) {
    try {
        return decode();
    } catch (const Failure& failure) {
        return failure.name();
    }
}

// The separator class of `pattern` as the slow, literal class rules read it, so that a fault in
// charspec cannot hide by striking both decoders alike.
CharClass modelled_class(const std::string& pattern) {
    const reference::Class model = reference::make_class(pattern);
    CharClass set;
    // The counter is wider than a byte on purpose: an unsigned char would wrap from 255 to 0 and
    // the loop would not end.
    for (unsigned int byte = 0; byte < 256; ++byte) {
        set.members[byte] = reference::member(model, static_cast<unsigned char>(byte));
    }
    return set;
}

// The step-by-step decoder's answer for `text`, with separators made from `pattern`.
Outcome by_steps(std::string_view text, const std::string& pattern) {
    // The steps get their class from the model while the one-pass reader gets its own from
    // charspec, so a wrong class on one side shows up as a difference.
    const CharClass separators = modelled_class(pattern);
    return outcome_of([&] { return parse_ppm_by_steps(text, separators); });
}

// Bytes as C++ source, so a failing case names its input readably.
std::string shown(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text = "\"";
    for (const char ch : bytes) {
        // Plain char may be signed, and byte 0xff would then be negative and index before the
        // start of the hex table.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            text += "\\n";
        } else if (c == '\\' || c == '"') {
            text += "\\"s + ch;
        } else if (c >= 32 && c < 127) {
            text += ch;
        } else {
            // A hex escape in C++ takes in every hex digit that follows it, so the literal is
            // closed and reopened after each one. Byte 1 followed by the character 2 prints as
            // "\x01""2" and not as "\x012".
            text += "\\x"s + hex[c >> 4] + hex[c & 15] + "\"\"";
        }
    }
    return text + "\"";
}

// ---- the stages ----

TEST(StripComments, DropsFromStartThroughEnd) {
    // The end character goes away with its comment, so "a#b\r\nc" stops at the \r and keeps the
    // \n. A second start character inside a comment has no effect, and a comment that is not
    // closed runs to the end of the text.
    const struct {
        std::string text;
        std::string kept;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a#b\nc", "ac"},
        {"a#b\rc", "ac"},
        {"a#b\r\nc", "a\nc"},
        {"a#never closed", "a"},
        {"#", ""},
        {"a##b\n#c\rd", "ad"},
        {"\n#\n\n", "\n\n"},
        {"2#x\n55", "255"},
        {"#\x00\xff\n"s + "ok", "ok"},
    };
    const CharClass start = charspec("#");
    const CharClass end = charspec("\n\r");
    for (const auto& c : cases) {
        EXPECT_EQ(strip_comments(c.text, start, end), c.kept) << shown(c.text);
    }
    // Start and end are parameters, not fixed characters: ";y|" is dropped here, and the last ";"
    // opens a comment that reaches the end, which leaves "xz".
    EXPECT_EQ(strip_comments("x;y|z;", charspec(";"), charspec("|")), "xz");
}

TEST(SplitTokens, CutsAtEverySeparatorRun) {
    using Tokens = std::vector<std::string>;
    // A run of separators gives no empty token, at the edges or in the middle. An empty pattern
    // separates nothing, so "a b" stays whole, while "^" makes each byte a separator and leaves no
    // tokens.
    const struct {
        std::string text;
        std::string separators;
        Tokens tokens;
    } cases[] = {
        {"", " \t\n\r\v", {}},
        {" \t\n\r\v ", " \t\n\r\v", {}},
        {" a  b\tc\n", " \t\n\r\v", {"a", "b", "c"}},
        {"\fa\f b", " \t\n\r\v", {"\fa\f", "b"}},
        {"\x00\xff 1"s, " \t\n\r\v", {"\x00\xff"s, "1"}},
        {"a b", "", {"a b"}},
        {"a1b22c", "0-9", {"a", "b", "c"}},
        {"abc", "^", {}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string_view> tokens = split_tokens(c.text, charspec(c.separators));
        // The tokens are views into the case's text, so they are copied into strings to compare
        // with the expected list by value.
        EXPECT_EQ(Tokens(tokens.begin(), tokens.end()), c.tokens) << shown(c.text);
    }
}

TEST(ParseInt, ReadsTheNumberAtTheStart) {
    // The rules pinned here are: skip leading white space, form feed included, take at most one
    // sign, with ~ meaning minus, then read digits up to the first other character. So "0x10"
    // gives 0 because reading stops at the x. No digit after the sign gives nullopt, which is
    // different from the Overflow tested next.
    const struct {
        std::string token;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"255", 255},
        {"+255", 255},
        {"0255", 255},
        {"255abc", 255},
        {"12abc", 12},
        {"-7", -7},
        {"~7", -7},
        {"-0", 0},
        {"0x10", 0},
        {"\f5", 5},
        {"5\f6", 5},
        {" \t\n\r\v\f-3", -3},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"~2147483648", std::numeric_limits<std::int32_t>::min()},
        {"000000000000000000002147483647", 2147483647},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"~", std::nullopt},
        {"+-5", std::nullopt},
        {"- 5", std::nullopt},
        {"\f", std::nullopt},
        {"\x00"
         "5"s,
         std::nullopt},
        {"a5", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_int(c.token), c.value) << shown(c.token);
    }
}

TEST(ParseInt, FailsOutsideTheSigned32BitRange) {
    // Some values are picked to look harmless after wrapping: 4294967296 is 2^32 and becomes 0 in
    // 32 bits, and 18446744073709551616 is 2^64 and becomes 0 in 64 bits. Trailing junk, as in
    // "4294967297x", does not excuse the overflow.
    for (const std::string token :
         {"2147483648", "+2147483648", "-2147483649", "~2147483649", "4294967296", "4294967297x",
          "18446744073709551616", "99999999999999999999999999999"}) {
        EXPECT_THROW(parse_int(token), Overflow) << shown(token);
    }
}

// ---- the whole reader ----

struct DecodeCase {
    std::string text;
    // A string here is the name of the expected failure, such as "Overflow".
    Outcome expected;
};

// Width and height are not tied to the number of samples, because the reader does not compare
// them: "P3 2 2 255" decodes to a 2x2 image with no samples.
PpmImage image(std::int32_t width, std::int32_t height, std::vector<std::int32_t> samples) {
    return {width, height, std::move(samples)};
}

// Shared by the table test, which checks each answer, and by the comparison test, which reuses the
// texts with other separators.
const std::vector<DecodeCase>& edge_cases() {
    // Comments vanish before tokens are cut, so "2# split\n55" reads as 255, but "P3# remark\n1"
    // joins into "P31" and fails. The order of the checks decides which failure wins. "P3
    // 2147483648 1" is Pnm because a missing header token is noticed before the numbers are read,
    // while "P3 2147483648 abc 255" is Overflow because the width is read before the height. A
    // wrong maximum value also wins over a bad sample after it.
    static const std::vector<DecodeCase> cases = {
        {"P3 1 1 255 10 20 30", image(1, 1, {10, 20, 30})},
        {"P3\n# a comment line\n1\n1\n255\n10\n20\n30\n", image(1, 1, {10, 20, 30})},
        {"P3# remark\n1 1 255 10 20 30", "Pnm"},
        {"P3 1 1 2# split\n55 10 20 30", image(1, 1, {10, 20, 30})},
        {"P3 1 1 255 10 20 30 # never closed", image(1, 1, {10, 20, 30})},
        {"P3 1 1 255 10 20 30#", image(1, 1, {10, 20, 30})},
        {"P6 1 1 255 1 2 3", "Pnm"},
        {"P5 1 1 255 1 2 3", "Pnm"},
        {"P4 1 1 255 1 2 3", "Pnm"},
        {"P2 1 1 255 1 2 3", "Pnm"},
        {"P1 1 1 255 1 2 3", "Pnm"},
        {"p3 1 1 255 1 2 3", "Pnm"},
        {"P3x 1 1 255", "Pnm"},
        {"P 3 1 1 255", "Pnm"},
        {"P#\n3 1 1 255 7", image(1, 1, {7})},
        {"#first\rP3 1 1 255", image(1, 1, {})},
        {"P3 1 1 +255", image(1, 1, {})},
        {"P3 1 1 0255", image(1, 1, {})},
        {"P3 1 1 255abc", image(1, 1, {})},
        {"P3 1 1 256", "Pnm"},
        {"P3 1 1 15", "Pnm"},
        {"P3 1 1 65535", "Pnm"},
        {"P3 1 1 -255", "Pnm"},
        {"P3 1 1 255 12abc -7 ~7", image(1, 1, {12, -7, -7})},
        {"P3 1 1 255 abc", "Pnm"},
        {"P3 1 1 255 1 + 2", "Pnm"},
        {"P3 1 1 255 300 -1 0", image(1, 1, {300, -1, 0})},
        {"P3 2147483648 1 255", "Overflow"},
        {"P3 -2147483648 1 255", image(std::numeric_limits<std::int32_t>::min(), 1, {})},
        {"P3 0 -3 255", image(0, -3, {})},
        {"P3 1 1 255 \f5 5\f6", image(1, 1, {5, 5})},
        {"P3 2 2 255", image(2, 2, {})},
        {"P3 1 1", "Pnm"},
        {"P3 2147483648 1", "Pnm"},
        {"P3 1 99999999999", "Pnm"},
        {"P3", "Pnm"},
        {"", "Pnm"},
        {"# only a comment\n", "Pnm"},
        {" \n\t\r\v ", "Pnm"},
        {"P3 abc 1 255", "Pnm"},
        {"P3 1 abc 255", "Pnm"},
        {"P3 1 1 abc", "Pnm"},
        {"P3 abc 2147483648 255", "Pnm"},
        {"P3 2147483648 abc 255", "Overflow"},
        {"P3 1 1 99999999999", "Overflow"},
        {"P3 1 1 256 2147483648", "Pnm"},
        {"P3 1 1 255 abc 2147483648", "Pnm"},
        {"P3 1 1 255 2147483648 abc", "Overflow"},
        {"P3 1 1 255 1#x\n0 2", image(1, 1, {10, 2})},
        {"P3\r\n# crlf\r\n1 1 255\r\n1 2 3\r\n", image(1, 1, {1, 2, 3})},
        {"P3\v1\v1\v255\v9", image(1, 1, {9})},
        {"P3\f1 1 255", "Pnm"},
        {"P3 1 1 255 \x00"s, "Pnm"},
        {"P3 1 1 255 5\x00 6\xff"s, image(1, 1, {5, 6})},
    };
    return cases;
}

// Both decoders, the one-pass reader the game loads with and the steps it is checked against.
TEST(ParsePpm, EdgeCases) {
    for (const auto& c : edge_cases()) {
        // Each decoder is held to the written answer, not just to the other one, so a mistake they
        // share is still caught.
        EXPECT_EQ(outcome_of([&] { return parse_ppm(c.text, game_separators); }), c.expected)
            << shown(c.text);
        EXPECT_EQ(outcome_of([&] { return parse_ppm_by_steps(c.text, game_separators); }),
                  c.expected)
            << "by steps: " << shown(c.text);
    }
}

TEST(ParsePpm, HeaderNumbersDoNotSizeTheSampleStore) {
    // Trusting this header would mean room for about 1.4e19 samples, though the text holds three.
    const std::string text = "P3 2147483647 2147483647 255 1 2 3";
    const PpmImage decoded = parse_ppm(text, game_separators);
    EXPECT_EQ(decoded, image(2147483647, 2147483647, {1, 2, 3}));
    // A sample needs at least one character of text, so the text's length is a fair ceiling for
    // the store whatever the header claims.
    EXPECT_LE(decoded.samples.capacity(), text.size());
}

TEST(ParsePpm, LongRunsStayLinearAndSafe) {
    // About a million characters, enough for work that grows with the square of the run to show as
    // a very slow test.
    const std::size_t run = std::size_t{1} << 20;
    const struct {
        std::string text;
        Outcome expected;
    } cases[] = {
        {"P3 " + std::string(run, '9') + " 1 255", "Overflow"},
        {"P3 1 1 255 " + std::string(run, '0') + "7", image(1, 1, {7})},
        {"P3 1 1 255 5" + std::string(run, 'x'), image(1, 1, {5})},
        {[&] {
             std::string text = "P3 1 1 255 4";
             // Puts 524288 two-character comments between the digits 4 and 2, which must still
             // join into the single sample 42.
             for (std::size_t i = 0; i < run / 2; ++i) {
                 text += "#\n";
             }
             return text + "2";
         }(),
         image(1, 1, {42})},
        {"P3 1 1 255 " + std::string(run, ' '), image(1, 1, {})},
    };
    for (const auto& c : cases) {
        // Just the first 40 characters are shown on failure, since the whole text is about a
        // megabyte.
        EXPECT_EQ(outcome_of([&] { return parse_ppm(c.text, game_separators); }), c.expected)
            << shown(c.text.substr(0, 40));
    }
}

// Written values read back by both decoders, with signs, leading zeros, separator runs and
// comments cutting through numbers; the generator knows the answer, so this leans on neither.
TEST(ParsePpm, RandomSamplesReadBackAsWritten) {
    // A fixed seed repeats the same pictures on each run of a build, and the trace prints it
    // beside a failure.
    const std::uint32_t seed = 20240611;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const auto chance = [&](unsigned percent) { return rng() % 100 < percent; };
    const std::string blanks = " \t\n\r\v";

    for (int round = 0; round < 50; ++round) {
        const auto width = static_cast<std::int32_t>(1 + rng() % 40);
        const auto height = static_cast<std::int32_t>(1 + rng() % 40);
        PpmImage expected{width, height, {}};
        std::string text = "P3\n" + std::to_string(width) + " " + std::to_string(height) + " 255";
        for (std::int32_t i = 0; i < width * height * 3; ++i) {
            const int digits = 1 + static_cast<int>(rng() % 10);
            auto magnitude = static_cast<std::int64_t>(rng() % 10);
            // Up to ten digits can reach 9999999999, which does not fit in 32 bits, so the number
            // is built in 64.
            for (int d = 1; d < digits; ++d) {
                magnitude = magnitude * 10 + static_cast<std::int64_t>(rng() % 10);
            }
            const bool negative = chance(30);
            // Larger values are pulled back to the edge of the signed range, which also makes both
            // extremes turn up often. 9999999999 becomes 2147483647, or -2147483648 when negative,
            // since the negative side reaches one further.
            magnitude = std::min<std::int64_t>(magnitude, negative ? 2147483648 : 2147483647);
            // The sign is applied while the value is still 64 bits wide, because 2147483648 has no
            // positive 32-bit form.
            expected.samples.push_back(
                static_cast<std::int32_t>(negative ? -magnitude : magnitude));

            std::string number = std::string(chance(10) ? rng() % 4 : 0, '0');
            number += std::to_string(magnitude);
            if (chance(10)) {
                // The comment may land before the first digit, between digits or after the last.
                // It takes its line end with it, so "12#cut\n34" still reads as 1234.
                number.insert(rng() % (number.size() + 1),
                              "#cut" + std::string(1, "\n\r"[rng() % 2]));
            }
            // At least one blank goes before each number. Without it two neighbours would run
            // together into one token.
            text += std::string(1 + (chance(20) ? rng() % 3 : 0), blanks[rng() % blanks.size()]);
            text += negative ? (chance(50) ? "-" : "~") : (chance(10) ? "+" : "");
            text += number;
        }
        // Half the texts end right after the last digit, so the final number is closed by the end
        // of the text as well as by a separator.
        if (chance(50)) {
            text += "\n";
        }
        // ASSERT stops at the first bad round; a picture can hold 4800 samples, and printing many
        // of them would bury the cause.
        ASSERT_EQ(parse_ppm(text, game_separators), expected) << "round " << round;
        ASSERT_EQ(parse_ppm_by_steps(text, game_separators), expected)
            << "by steps, round " << round;
    }
}

// ---- the one-pass reader against the steps ----

const std::vector<std::string>& separator_patterns() {
    // Several patterns clash with the format on purpose: "0-9 " and "5" turn digits into
    // separators, "#\n " overlaps the comment characters, an empty pattern separates nothing and
    // "^" separates everything.
    static const std::vector<std::string> patterns = {
        " \t\n\r\v", " ", "", "^0-9", "0-9 ", "#\n ", "\f", "^", " \t\n\r\v\f", "a-z ", "5",
    };
    return patterns;
}

// The pattern must be the one the class was made from, since the steps rebuild their own class
// from it. A failed ASSERT returns from this helper alone, so a caller's loop goes on to its next
// input.
void expect_same_as_steps(const std::string& text, const CharClass& separators,
                          const std::string& pattern) {
    const Outcome steps = by_steps(text, pattern);
    const Outcome direct = outcome_of([&] { return parse_ppm(text, separators); });
    ASSERT_EQ(direct, steps) << shown(text) << " with separators " << shown(pattern);
}

TEST(ParsePpmAgainstSteps, TrickyInputs) {
    std::vector<std::string> texts;
    for (const auto& c : edge_cases()) {
        texts.push_back(c.text);
    }
    // Many of these put runs of seven, eight or nine digits next to a comment, a separator or an
    // odd byte. In "1234567#\n8" the comment drops out and the sample is 12345678.
    const std::vector<std::string> more = {
        "P3 1 1 255 1 12 123 1234 12345 123456 1234567 12345678 123456789 1234567890 "
        "12345678901 2147483647 0000000000000002147483647 -2147483648 ~0 +0 00000000 ",
        "P3 1 1 255 99999999 999999999 9999999 ",
        "P3 1 1 255 4294967296 ",
        "P3 1 1 255 18446744073709551616 ",
        "P3 1 1 255 1234567#\n8 12#\n#\n3 7",
        "P3 1 1 255 12345678a 1234567a 123456a ",
        "P3 1 1 255 12\f34 12\v34 1\x00"
        "234 1\xff"
        "2345678 "s,
        "P3 1 1 255 1234567\f 1234567# 7\n",
        "P3 1 1 255 0123456789abcdef0123456789",
        "P3 1 1 255 55555555 5 55 555",
        "P#\r3 1 1 2#\n5#\r5 #\n1",
        "P3\n1 1\n255\n1 2 3\n# end",
        "P3 1 1 255 - 1",
        "P3 1 1 255 -#\n1 ~#\n2 +#\n3",
        "P3 5 5 255 a",
        "P3 1 1 255 1\t\t\t2\n\n\n3     ",
    };
    texts.insert(texts.end(), more.begin(), more.end());
    // Each text meets each pattern, so texts written for the game's separators also run where
    // their spaces or digits mean something else. Agreement is all that is asked here, as no
    // answers are written down for these pairs.
    for (const auto& pattern : separator_patterns()) {
        const CharClass separators = charspec(pattern);
        for (const auto& text : texts) {
            expect_same_as_steps(text, separators, pattern);
        }
    }
}

TEST(ParsePpmAgainstSteps, RandomInputs) {
    const std::uint32_t seed = 77031;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Repeated entries raise their odds: a space is three times as likely as a tab, and "#" and
    // "\n" twice as likely, so comments open and close often.
    const std::vector<std::string> pieces = {
        "P3",
        "P3",
        "P",
        "3",
        "0",
        "1",
        "2",
        "5",
        "9",
        "255",
        "12",
        "+",
        "-",
        "~",
        "#",
        "#",
        "\n",
        "\n",
        "\r",
        " ",
        " ",
        " ",
        "\t",
        "\v",
        "\f",
        "\x00"s,
        "\xff",
        "a",
        "x",
        "2147483647",
        "2147483648",
        "-2147483648",
        "4294967296",
        "00000000000000000000255",
        "99999999999999999999",
        "12345678",
        "123456789",
        "1234567",
    };
    // Not each of these separates: "#c\n" vanishes and joins its neighbours, and "\f" splits only
    // under some patterns, so some headers are broken on purpose.
    const std::vector<std::string> header_seps = {" ", "\n", "\t", "\v", "\r", "\f", "#c\n"};
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[rng() % from.size()];
    };

    for (int round = 0; round < 4000; ++round) {
        std::string text;
        // About seven rounds in ten start with a header, because purely random pieces would mostly
        // fail at the magic and leave the samples untested. One header in eight carries 25 instead
        // of 255.
        if (rng() % 10 < 7) {
            text = "P3" + pick(header_seps) + std::to_string(rng() % 4) + pick(header_seps) +
                   std::to_string(rng() % 4) + pick(header_seps) + (rng() % 8 ? "255" : "25") +
                   pick(header_seps);
        }
        const std::size_t count = rng() % 40;
        for (std::size_t i = 0; i < count; ++i) {
            text += pick(pieces);
        }
        const std::string& pattern = separator_patterns()[rng() % separator_patterns().size()];
        SCOPED_TRACE("round " + std::to_string(round));
        expect_same_as_steps(text, charspec(pattern), pattern);
    }
}

TEST(ParsePpmAgainstSteps, LargePictureWithComments) {
    const std::uint32_t seed = 5151;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::string text = "P3\n# large\n256 256\n255\n";
    for (int row = 0; row < 256; ++row) {
        text += "# row " + std::to_string(row) + "\n";
        // A row has 768 samples with a line end after each fifteenth, so the last one is followed
        // by a space and the next row's comment starts in the middle of a line.
        for (int i = 0; i < 256 * 3; ++i) {
            text += std::to_string(rng() % 256) + (i % 15 == 14 ? "\n" : " ");
        }
    }
    // The pattern has to spell the same set as game_separators, or the two sides would be reading
    // by different rules.
    expect_same_as_steps(text, game_separators, " \t\n\r\v");
    // Two equal failures would also pass the comparison above, so the count of 196608 samples
    // proves that the picture was really decoded.
    EXPECT_EQ(parse_ppm(text, game_separators).samples.size(), 256u * 256u * 3u);
}

}  // namespace
}  // namespace vantu
