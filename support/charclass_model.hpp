// A slow, literal model of the character classes, read from a pattern one item at a time.
#pragma once

#include <string_view>
#include <vector>

// Written apart from assets/charclass so that the tests and the fuzz targets can hold the real
// classes against it.
namespace vantu::reference {

struct Item {
    unsigned char low;
    unsigned char high;  // equal to low for a single byte
};

struct Class {
    bool negated = false;
    std::vector<Item> items;
};

// Reads the pattern left to right, one item at a time, as the bracket-expression rules say.
inline Class make_class(std::string_view pattern) {
    Class result;
    std::vector<unsigned char> p(pattern.begin(), pattern.end());
    std::size_t at = 0;
    if (!p.empty() && p[0] == '^') {
        result.negated = true;
        at = 1;
    }
    const auto single = [&](unsigned char c) { result.items.push_back({c, c}); };
    while (at < p.size()) {
        const std::size_t left = p.size() - at;
        const unsigned char c = p[at];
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
            single(c);
            single('-');
            at += 2;
        } else if (p[at + 1] == '-') {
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

}  // namespace vantu::reference
