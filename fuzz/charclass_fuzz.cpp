// Fuzz target: character classes, and the reader with a separator class taken from the input.
//
// The first byte gives a pattern length (0 to 15), the pattern follows and the rest is a picture
// text. For every byte value, contains must agree with the literal model of the pattern rules in
// support/charclass_model.hpp; then, with that pattern's class as the separators, parse_ppm must
// agree with the reader's own steps, and the steps strip_comments and split_tokens must keep what
// they promise: no comment start left, and tokens that are exactly the maximal separator-free runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/charclass.hpp"
#include "assets/ppm.hpp"
#include "fuzz/compare.hpp"
#include "support/charclass_model.hpp"

namespace {

using namespace vantu;
using fuzzing::fail;

void check_members(std::string_view pattern, const CharClass& set) {
    const reference::Class model = reference::make_class(pattern);
    for (unsigned int byte = 0; byte < 256; ++byte) {
        const auto c = static_cast<unsigned char>(byte);
        if (contains(set, c) != reference::member(model, c)) {
            fail("contains disagrees with the pattern rules");
        }
    }
}

void check_pieces(std::string_view text, const CharClass& separators) {
    const std::string stripped = strip_comments(text, charspec("#"), charspec("\n\r"));
    if (stripped.find('#') != std::string::npos) {
        fail("strip_comments left a comment start");
    }
    if (text.find('#') == std::string_view::npos && stripped != text) {
        fail("strip_comments changed a text without comments");
    }
    // Each token is a view into the stripped text: what lies between and around the tokens must
    // be separators only, and each token must hold none.
    const auto separator = [&](char c) {
        return contains(separators, static_cast<unsigned char>(c));
    };
    const std::vector<std::string_view> tokens = split_tokens(stripped, separators);
    std::size_t at = 0;
    for (const std::string_view token : tokens) {
        if (token.empty() || token.data() < stripped.data() + at ||
            token.data() + token.size() > stripped.data() + stripped.size()) {
            fail("split_tokens gave an empty token or one out of place");
        }
        const auto start = static_cast<std::size_t>(token.data() - stripped.data());
        if (!std::all_of(stripped.begin() + static_cast<std::ptrdiff_t>(at),
                         stripped.begin() + static_cast<std::ptrdiff_t>(start), separator)) {
            fail("split_tokens skipped a byte that is no separator");
        }
        if (std::any_of(token.begin(), token.end(), separator)) {
            fail("split_tokens kept a separator inside a token");
        }
        at = start + token.size();
        if (at < stripped.size() && !separator(stripped[at])) {
            fail("split_tokens cut a token short");
        }
    }
    if (!std::all_of(stripped.begin() + static_cast<std::ptrdiff_t>(at), stripped.end(),
                     separator)) {
        fail("split_tokens dropped the last token");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t length = std::min<std::size_t>(data[0] % 16, size - 1);
    const std::string_view pattern = bytes.substr(1, length);
    const std::string_view text = bytes.substr(1 + length);

    const CharClass separators = charspec(pattern);
    check_members(pattern, separators);

    check_pieces(text, separators);
    fuzzing::check_decode(text, separators);
    return 0;
}
