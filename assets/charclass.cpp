// Building character classes from bracket-expression patterns.
#include "assets/charclass.hpp"

#include <algorithm>
#include <cstddef>

namespace vantu {

namespace {

// Both ends are included and may come in either order, so "z-a" sets the same bytes as "a-z".
void add_range(CharClass& set, unsigned char from, unsigned char to) {
    const unsigned char low = std::min(from, to);
    const unsigned char high = std::max(from, to);
    // The counter is wider than a byte: with high at 255, an unsigned char would wrap to 0 and the
    // loop would never end.
    for (unsigned int byte = low; byte <= high; ++byte) {
        set.members.set(byte);
    }
}

}  // namespace

CharClass charspec(std::string_view pattern) {
    CharClass set;
    const std::size_t n = pattern.size();
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(pattern[i]); };

    std::size_t i = 0;
    const bool negated = n > 0 && at(0) == '^';
    if (negated) {
        i = 1;
    }
    while (i < n) {
        const unsigned char c = at(i);
        if (c == '\\') {
            // A trailing backslash stands for itself; otherwise it quotes the next byte, which
            // then never begins a range.
            const unsigned char literal = i + 1 < n ? at(i + 1) : c;
            set.members.set(literal);
            i += 2;
        } else if (i + 1 < n && at(i + 1) == '-') {
            if (i + 2 == n) {
                set.members.set(c);
                set.members.set('-');
                i += 2;
            } else {
                // The end byte is taken raw, even a backslash, so "a-\" covers 92 to 97. Stepping
                // past it keeps it from starting another range: "a-b-c" gives a, b, "-" and c.
                add_range(set, c, at(i + 2));
                i += 3;
            }
        } else {
            set.members.set(c);
            i += 1;
        }
    }
    if (negated) {
        set.members.flip();
    }
    return set;
}

}  // namespace vantu
