// Character classes written like bracket expressions: "a-z", "^#", "\\-", " \t\n\r\v".
#pragma once

#include <bitset>
#include <string_view>

namespace vantu {

// A set of byte values. Built once from a pattern, then only tested.
struct CharClass {
    std::bitset<256> members;
};

// Every pattern is valid: single bytes, ranges with "-", a leading "^" for the complement and
// "\" taking the next byte literally.
CharClass charspec(std::string_view pattern);

inline bool contains(const CharClass& set, unsigned char byte) {
    return set.members[byte];
}

}  // namespace vantu
