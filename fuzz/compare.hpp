// Checks shared by the fuzz targets: the real reader against the literal model.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <variant>

#include "assets/charclass.hpp"
#include "assets/ppm.hpp"
#include "failure/failure.hpp"
#include "support/ppm_model.hpp"

namespace vantu::reference {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// parse_ppm must end in the same failure as the model, or give the same image. Returns the image
// when there is one.
inline std::variant<PpmImage, PnmFailure, OverflowFailure> check_decode(
    std::string_view bytes, const CharClass& separators, const Class& model_separators) {
    const Decoded model = decode(bytes, model_separators);
    try {
        PpmImage image = parse_ppm(bytes, separators);
        const Image* expected = std::get_if<Image>(&model);
        if (expected == nullptr) {
            fail(std::holds_alternative<PnmFailure>(model)
                     ? "decoded where the model says Pnm"
                     : "decoded where the model says Overflow");
        }
        if (image.width != expected->width || image.height != expected->height) {
            fail("the header numbers differ from the model");
        }
        if (image.samples.size() != expected->samples.size()) {
            fail("the sample count differs from the model");
        }
        for (std::size_t k = 0; k < image.samples.size(); ++k) {
            if (image.samples[k] != expected->samples[k]) {
                fail("a sample differs from the model");
            }
        }
        return image;
    } catch (const Pnm&) {
        if (!std::holds_alternative<PnmFailure>(model)) {
            fail("Pnm where the model disagrees");
        }
        return PnmFailure{};
    } catch (const Overflow&) {
        // Overflow only when a token that is read really holds a number out of range.
        if (!std::holds_alternative<OverflowFailure>(model)) {
            fail("Overflow where the model disagrees");
        }
        return OverflowFailure{};
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz: parse_ppm failed with something else: %s\n", e.what());
        std::abort();
    }
}

}  // namespace vantu::reference
