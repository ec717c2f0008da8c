// A slow, literal model of the picture reader and the pixel block a picture loads into.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/charclass_model.hpp"

// Written apart from assets/ppm and assets/surfaces, as plainly as the rules read, so that the
// tests and the fuzz targets can hold the real reader against it on every input.
namespace vantu::reference {

struct Image {
    std::int64_t width;
    std::int64_t height;
    std::vector<std::int64_t> samples;
};

struct PnmFailure {};
struct OverflowFailure {};

using Decoded = std::variant<Image, PnmFailure, OverflowFailure>;

inline std::string without_comments(std::string_view text) {
    std::string kept;
    bool in_comment = false;
    for (const char ch : text) {
        if (in_comment) {
            in_comment = !(ch == '\n' || ch == '\r');
        } else if (ch == '#') {
            in_comment = true;
        } else {
            kept += ch;
        }
    }
    return kept;
}

inline std::vector<std::string> tokens_of(const std::string& text, const Class& separators) {
    std::vector<std::string> tokens;
    std::string current;
    for (const char ch : text) {
        if (member(separators, static_cast<unsigned char>(ch))) {
            if (!current.empty()) {
                tokens.push_back(current);
            }
            current.clear();
        } else {
            current += ch;
        }
    }
    if (!current.empty()) {
        tokens.push_back(current);
    }
    return tokens;
}

enum class NumberKind { None, Value, TooBig };

struct Number {
    NumberKind kind;
    std::int64_t value;
};

// The number at the start of a token, judged against the signed 32-bit range.
inline Number read_number(const std::string& token) {
    std::size_t i = 0;
    while (i < token.size() &&
           std::string_view(" \t\n\r\v\f").find(token[i]) != std::string::npos) {
        ++i;
    }
    std::int64_t sign = 1;
    if (i < token.size() && (token[i] == '+' || token[i] == '-' || token[i] == '~')) {
        sign = token[i] == '+' ? 1 : -1;
        ++i;
    }
    if (i == token.size() || token[i] < '0' || token[i] > '9') {
        return {NumberKind::None, 0};
    }
    // Leading zeros do not count; more than ten significant digits is out of range for sure.
    while (i + 1 < token.size() && token[i] == '0' && token[i + 1] >= '0' && token[i + 1] <= '9') {
        ++i;
    }
    std::string digits;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
        digits += token[i];
        ++i;
    }
    if (digits.size() > 10) {
        return {NumberKind::TooBig, 0};
    }
    const std::int64_t value = sign * std::stoll(digits);
    if (value < -2147483648LL || value > 2147483647LL) {
        return {NumberKind::TooBig, 0};
    }
    return {NumberKind::Value, value};
}

inline Decoded decode(std::string_view text, const Class& separators) {
    const std::vector<std::string> tokens = tokens_of(without_comments(text), separators);
    if (tokens.empty() || tokens[0] != "P3" || tokens.size() < 4) {
        return PnmFailure{};
    }
    std::vector<std::int64_t> values;
    for (std::size_t k = 1; k < tokens.size(); ++k) {
        const Number n = read_number(tokens[k]);
        if (n.kind == NumberKind::TooBig) {
            return OverflowFailure{};
        }
        if (n.kind == NumberKind::None) {
            return PnmFailure{};
        }
        if (k == 3 && n.value != 255) {
            return PnmFailure{};
        }
        values.push_back(n.value);
    }
    return Image{values[0], values[1], std::vector<std::int64_t>(values.begin() + 3, values.end())};
}

// ---- From samples to a checked pixel block -------------------------------------------------

struct Block {
    std::int64_t width;
    std::int64_t height;
    std::vector<std::uint32_t> pixels;
};

using Loaded = std::variant<Block, PnmFailure, OverflowFailure>;

// Packing, cyan made transparent, then the size checks: a picture must have a positive size
// and at least as many pixels as that size needs.
inline Loaded load(std::string_view text, const Class& separators) {
    const Decoded decoded = decode(text, separators);
    if (std::holds_alternative<PnmFailure>(decoded)) {
        return PnmFailure{};
    }
    if (std::holds_alternative<OverflowFailure>(decoded)) {
        return OverflowFailure{};
    }
    const Image& image = std::get<Image>(decoded);
    if (image.samples.size() % 3 != 0) {
        return PnmFailure{};
    }
    Block block{image.width, image.height, {}};
    for (std::size_t k = 0; k < image.samples.size(); k += 3) {
        const std::int64_t word = 0xFF000000LL + image.samples[k] * 65536 +
                                  image.samples[k + 1] * 256 + image.samples[k + 2];
        auto pixel = static_cast<std::uint32_t>(word & 0xFFFFFFFFLL);
        if (pixel == 0xFF00FFFFu) {
            pixel = 0;
        }
        block.pixels.push_back(pixel);
    }
    if (block.width <= 0 || block.height <= 0 ||
        static_cast<std::int64_t>(block.pixels.size()) < block.width * block.height) {
        return PnmFailure{};
    }
    return block;
}

}  // namespace vantu::reference
