// Checks shared by the fuzz targets: the one-pass reader against the reader's own steps.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <variant>

#include "assets/charclass.hpp"
#include "assets/ppm.hpp"
#include "failure/failure.hpp"

namespace vantu::fuzzing {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

enum class Refused { Pnm, Overflow };

// A decoded image, or the failure that ended the decoding.
using Decoded = std::variant<PpmImage, Refused>;

template <typename Decode>
Decoded decoded_by(const char* who, Decode decode) {
    try {
        return decode();
    } catch (const Pnm&) {
        return Refused::Pnm;
    } catch (const Overflow&) {
        return Refused::Overflow;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz: %s failed with something else: %s\n", who, e.what());
        std::abort();
    }
}

// parse_ppm must end in the same failure as parse_ppm_by_steps, or give the same image. Returns
// what both gave.
inline Decoded check_decode(std::string_view bytes, const CharClass& separators) {
    const Decoded steps =
        decoded_by("parse_ppm_by_steps", [&] { return parse_ppm_by_steps(bytes, separators); });
    const Decoded direct = decoded_by("parse_ppm", [&] { return parse_ppm(bytes, separators); });
    if (direct == steps) {
        return direct;
    }
    const PpmImage* got = std::get_if<PpmImage>(&direct);
    const PpmImage* expected = std::get_if<PpmImage>(&steps);
    if (got == nullptr || expected == nullptr) {
        fail(got != nullptr                              ? "decoded where the steps refuse"
             : expected != nullptr                       ? "refused where the steps decode"
             : std::get<Refused>(direct) == Refused::Pnm ? "Pnm where the steps say Overflow"
                                                         : "Overflow where the steps say Pnm");
    }
    if (got->width != expected->width || got->height != expected->height) {
        fail("the header numbers differ from the steps");
    }
    if (got->samples.size() != expected->samples.size()) {
        fail("the sample count differs from the steps");
    }
    fail("a sample differs from the steps");
}

}  // namespace vantu::fuzzing
