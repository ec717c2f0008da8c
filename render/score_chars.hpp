// The score line as a fixed-size value, so painting a frame needs no heap.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantu {

// "Score:\n " and the score in decimal, held inline.
struct ScoreChars {
    static constexpr std::string_view prefix = "Score:\n ";
    // The prefix, a sign and the ten digits of the widest 32-bit value.
    std::array<char, prefix.size() + 11> bytes{};
    std::size_t length = 0;

    std::string_view view() const { return {bytes.data(), length}; }
};

inline ScoreChars score_chars(std::int32_t score) {
    ScoreChars text;
    char* out = text.bytes.data();
    for (char c : ScoreChars::prefix) {
        *out++ = c;
    }
    // The buffer holds every 32-bit value, so the conversion cannot run short.
    out = std::to_chars(out, text.bytes.data() + text.bytes.size(), score).ptr;
    text.length = static_cast<std::size_t>(out - text.bytes.data());
    return text;
}

}  // namespace vantu
