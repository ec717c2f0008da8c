// Slow, literal models of the picture reader and the character classes, written apart from the
// real ones so that the fuzz targets can compare the two on every input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantu::reference {

// ---- Character classes -------------------------------------------------------------------

struct Item {
    // Both ends belong to the range. make_class stores the smaller byte here, so low <= high holds
    // for each item it builds.
    unsigned char low;
    unsigned char high;  // equal to low for a single byte
};

// Items may overlap or repeat, since member only asks whether one of them covers the byte. An
// empty pattern matches no byte; "^" alone has no items either, but its negation matches every
// byte.
struct Class {
    bool negated = false;
    std::vector<Item> items;
};

// Reads the pattern left to right, one item at a time, as the bracket-expression rules say.
inline Class make_class(std::string_view pattern) {
    Class result;
    // Copied as unsigned bytes so that values above 127 order as 128 to 255, even where plain char
    // is signed.
    std::vector<unsigned char> p(pattern.begin(), pattern.end());
    std::size_t at = 0;
    // Only a leading caret negates. Further on it is an ordinary byte: "a^" holds a and ^.
    if (!p.empty() && p[0] == '^') {
        result.negated = true;
        at = 1;
    }
    const auto single = [&](unsigned char c) { result.items.push_back({c, c}); };
    while (at < p.size()) {
        const std::size_t left = p.size() - at;
        const unsigned char c = p[at];
        // Tested before the hyphen rules, so an escaped byte cannot open a range: "\a-z" gives the
        // three single bytes a, - and z.
        if (c == '\\') {
            if (left == 1) {
                single('\\');
                at += 1;
            } else {
                single(p[at + 1]);
                at += 2;
            }
        } else if (left == 1) {
            single(c);
            at += 1;
        } else if (p[at + 1] == '-' && left == 2) {
            // With nothing after the hyphen there is no range to close, so "a-" means a and the
            // hyphen itself.
            single(c);
            single('-');
            at += 2;
        } else if (p[at + 1] == '-') {
            // At least three bytes are left here, so the read stays inside. The upper end is taken
            // as it stands, even a backslash, and reversed ends are swapped: "z-a" equals "a-z".
            const unsigned char d = p[at + 2];
            result.items.push_back({c < d ? c : d, c < d ? d : c});
            at += 3;
        } else {
            single(c);
            at += 1;
        }
    }
    return result;
}

inline bool member(const Class& set, unsigned char byte) {
    bool found = false;
    for (const Item& item : set.items) {
        if (item.low <= byte && byte <= item.high) {
            found = true;
        }
    }
    return found != set.negated;
}

// ---- Picture reader ------------------------------------------------------------------------

struct Image {
    // Width and height are kept as read and may be zero or negative; load judges them.
    std::int64_t width;
    std::int64_t height;
    std::vector<std::int64_t> samples;
};

struct PnmFailure {};
struct OverflowFailure {};

using Decoded = std::variant<Image, PnmFailure, OverflowFailure>;

// The line end that closes a comment is dropped with it, so the text on either side joins:
// "12#x\n34" becomes "1234". After "\r\n" only the "\n" survives.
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
            // Adjacent separators, or separators at either end, yield no empty tokens.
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
    // Blanks can still lead a token when the separator class does not contain them.
    while (i < token.size() &&
           std::string_view(" \t\n\r\v\f").find(token[i]) != std::string::npos) {
        ++i;
    }
    std::int64_t sign = 1;
    // A tilde means minus too, so "~5" is -5. Only one sign is taken; "--5" is no number.
    if (i < token.size() && (token[i] == '+' || token[i] == '-' || token[i] == '~')) {
        sign = token[i] == '+' ? 1 : -1;
        ++i;
    }
    if (i == token.size() || token[i] < '0' || token[i] > '9') {
        return {NumberKind::None, 0};
    }
    // Leading zeros do not count; more than ten significant digits is out of range for sure.
    while (i + 1 < token.size() && token[i] == '0' && token[i + 1] >= '0' && token[i + 1] <= '9') {
        // Looking one digit ahead keeps the last zero, so "000" still reads as 0.
        ++i;
    }
    std::string digits;
    // Whatever follows the digits is ignored: "12abc" reads as 12.
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
        digits += token[i];
        ++i;
    }
    if (digits.size() > 10) {
        return {NumberKind::TooBig, 0};
    }
    // At most ten digits remain, so stoll cannot overflow. The sign goes in before the range
    // check, which lets -2147483648 pass while 2147483648 is too big.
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
    // The first bad token decides the failure: "P3 1 1 255 x 9999999999" is a PnmFailure, and with
    // the last two swapped an OverflowFailure.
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
    // Four tokens are guaranteed by now, hence three values; with exactly four the samples are
    // empty.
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
    // Must precede the loop, which reads samples in threes.
    if (image.samples.size() % 3 != 0) {
        return PnmFailure{};
    }
    Block block{image.width, image.height, {}};
    for (std::size_t k = 0; k < image.samples.size(); k += 3) {
        // Samples are not limited to 0..255, so they carry or borrow across bytes: 0, 0, 256 packs
        // to 0xFF000100 and 0, 0, -1 to 0xFEFFFFFF.
        const std::int64_t word = 0xFF000000LL + image.samples[k] * 65536 +
                                  image.samples[k + 1] * 256 + image.samples[k + 2];
        auto pixel = static_cast<std::uint32_t>(word & 0xFFFFFFFFLL);
        // The packed word is compared, not the samples, so 0, 0, 65535 also turns transparent.
        if (pixel == 0xFF00FFFFu) {
            pixel = 0;
        }
        block.pixels.push_back(pixel);
    }
    // Both sizes fit 32 bits, so their product fits 64. Surplus pixels are kept in the block.
    if (block.width <= 0 || block.height <= 0 ||
        static_cast<std::int64_t>(block.pixels.size()) < block.width * block.height) {
        return PnmFailure{};
    }
    return block;
}

}  // namespace vantu::reference
