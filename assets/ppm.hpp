// Reader for plain "P3" pixmaps with maximum value 255, the form of the game's two pictures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/charclass.hpp"

namespace vantu {

struct PpmImage {
    std::int32_t width;
    std::int32_t height;
    std::vector<std::int32_t> samples;  // red, green, blue of each pixel, in file order
    friend bool operator==(const PpmImage&, const PpmImage&) = default;
};

// Decodes a whole file's text. Fails with Pnm when the text is not such a pixmap and with
// Overflow for a number outside the signed 32-bit range. Checks run in reading order (magic,
// three header tokens present, width, height, maximum, each sample); the first failing one decides.
PpmImage parse_ppm(std::string_view text, const CharClass& separators);

// The same decoding as parse_ppm, done step by step as the format is defined: strip_comments,
// split_tokens, the magic, then parse_int on every token. Slow; it is what the one-pass reader
// is held against.
PpmImage parse_ppm_by_steps(std::string_view text, const CharClass& separators);

// The text with every comment removed: from a comment-start byte through the next comment-end
// byte, or to the end of the text. The bytes on either side join.
std::string strip_comments(std::string_view text, const CharClass& comment_start,
                           const CharClass& comment_end);

// The maximal runs of non-separator bytes, in order.
std::vector<std::string_view> split_tokens(std::string_view text, const CharClass& separators);

// The number at the start of a token (after blanks and an optional sign "+", "-" or "~"), or
// nothing when no digit follows. Fails with Overflow outside the signed 32-bit range.
std::optional<std::int32_t> parse_int(std::string_view token);

}  // namespace vantu
