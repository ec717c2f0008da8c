// Character classes: every pattern rule checked against all 256 byte values.
#include "assets/charclass.hpp"

#include <gtest/gtest.h>

#include <bitset>
#include <string>
#include <utility>
#include <vector>

namespace vantu {
namespace {

using ByteSet = std::bitset<256>;

// The members a pattern should have, written as inclusive ranges of byte values.
ByteSet bytes(std::vector<std::pair<int, int>> ranges) {
    ByteSet set;
    for (const auto& [low, high] : ranges) {
        // A pair with low above high adds nothing, so expected ranges must be written in ascending
        // order even where the pattern is reversed, as for "z-a".
        for (int byte = low; byte <= high; ++byte) {
            set.set(static_cast<std::size_t>(byte));
        }
    }
    return set;
}

ByteSet one(int byte) {
    return bytes({{byte, byte}});
}

// Asks contains about each byte instead of copying the bitset, so the lookup is tested along with
// the parsing.
ByteSet membership(const CharClass& set) {
    ByteSet seen;
    for (int byte = 0; byte < 256; ++byte) {
        seen[static_cast<std::size_t>(byte)] = contains(set, static_cast<unsigned char>(byte));
    }
    return seen;
}

// Decimal values keep control bytes and those above 127 readable in a failure report, and "(none)"
// makes an empty set visible.
std::string listing(const ByteSet& set) {
    std::string text;
    for (std::size_t byte = 0; byte < 256; ++byte) {
        if (set[byte]) {
            text += std::to_string(byte) + " ";
        }
    }
    return text.empty() ? "(none)" : text;
}

struct PatternCase {
    // A std::string carries its own length, which lets one case begin with a zero byte.
    std::string pattern;
    ByteSet members;
};

// The dash cases pin down left-to-right reading. In "x--" the second dash ends a range, giving 45
// to 120, while in "\\-a" with two backslashes the first quotes the second, so the dash starts a
// new step and stands for itself. The long last pattern lacks 92 because its backslash only quotes
// the bar after it, and 34 because no double quote appears.
TEST(Charspec, PatternsGiveExactlyTheirMembers) {
    // Inverting an empty set gives all 256 values, from which the complement cases take away
    // single bytes.
    const ByteSet all = ~ByteSet{};
    const std::vector<PatternCase> cases = {
        {"", {}},
        {"^", all},
        {"a-", one('a') | one('-')},
        {"-a", one('-') | one('a')},
        {"a-z", bytes({{'a', 'z'}})},
        {"z-a", bytes({{'a', 'z'}})},
        {"\\", one('\\')},
        {"\\-", one('-')},
        {"a-\\", bytes({{92, 97}})},
        {"\\a-c", one('a') | one('-') | one('c')},
        {"--a", bytes({{45, 97}})},
        {"a-b-c", bytes({{'a', 'b'}}) | one('-') | one('c')},
        {"^^", all & ~one('^')},
        {"^a", all & ~one('a')},
        {"^-", all & ~one('-')},
        {"-", one('-')},
        {"--", one('-')},
        {"---", one('-')},
        {"x--", bytes({{'-', 'x'}})},
        {"a-\\-", bytes({{92, 97}}) | one('-')},
        {"\\^", one('^')},
        {"^\\", all & ~one('\\')},
        {"a^", one('a') | one('^')},
        {"\\\\-a", one('\\') | one('-') | one('a')},
        {"a\\-z", one('a') | one('-') | one('z')},
        {"#", one('#')},
        {"\n\r", one('\n') | one('\r')},
        {" \t\n\r\v", one(' ') | one('\t') | one('\n') | one('\r') | one('\v')},
        {std::string("\0-\x1f", 3), bytes({{0, 31}})},
        {"\x80-\xff", bytes({{128, 255}})},
        {"\xff-\x80", bytes({{128, 255}})},
        {"^\x01-\xfe", one(0) | one(255)},
        {"0-9a-fA-F", bytes({{'0', '9'}, {'a', 'f'}, {'A', 'F'}})},
        {"-A-Za-z0-9 ,./;':<>?[]{}\\|=_+^~`!@#$%^&*()", bytes({{32, 33}, {35, 91}, {93, 126}})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(listing(membership(charspec(c.pattern))), listing(c.members))
            << "pattern \"" << c.pattern << "\"";
    }
}

}  // namespace
}  // namespace vantu
