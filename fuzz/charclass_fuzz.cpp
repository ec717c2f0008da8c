// Fuzz target: character classes, and the reader with a separator class taken from the input.
//
// The first byte gives a pattern length (0 to 15), the pattern follows and the rest is a picture
// text. For every byte value, contains must agree with the literal model of the pattern rules in
// support/charclass_model.hpp; then parse_ppm, strip_comments and split_tokens with that pattern's
// class as the separators must agree with the picture model in support/ppm_model.hpp too.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/charclass.hpp"
#include "assets/ppm.hpp"
#include "fuzz/compare.hpp"
#include "support/charclass_model.hpp"
#include "support/ppm_model.hpp"

namespace {

using namespace vantu;
using reference::fail;

void check_members(std::string_view pattern, const CharClass& set) {
    const reference::Class model = reference::make_class(pattern);
    for (unsigned int byte = 0; byte < 256; ++byte) {
        const auto c = static_cast<unsigned char>(byte);
        if (contains(set, c) != reference::member(model, c)) {
            fail("contains disagrees with the pattern rules");
        }
    }
}

void check_pieces(std::string_view text, const CharClass& separators,
                  const reference::Class& model_separators) {
    const std::string stripped = strip_comments(text, charspec("#"), charspec("\n\r"));
    const std::string model_stripped = reference::without_comments(text);
    if (stripped != model_stripped) {
        fail("strip_comments disagrees with the model");
    }
    const std::vector<std::string_view> tokens = split_tokens(stripped, separators);
    const std::vector<std::string> model_tokens =
        reference::tokens_of(model_stripped, model_separators);
    if (tokens.size() != model_tokens.size()) {
        fail("split_tokens found a different number of tokens");
    }
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k] != model_tokens[k]) {
            fail("split_tokens cut a token differently");
        }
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

    const reference::Class model_separators = reference::make_class(pattern);
    check_pieces(text, separators, model_separators);
    reference::check_decode(text, separators, model_separators);
    return 0;
}
