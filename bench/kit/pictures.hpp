// Pictures for the benchmarks: plain "P3" texts of any size and sheets shaped like the game's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantu::bench {

// A width x height picture as a P3 text: a comment line after the magic and then one every
// `comment_every` rows, samples from a fixed seed, about one pixel in nine pure cyan.
std::string p3_picture(std::int32_t width, std::int32_t height, std::int32_t comment_every);

// The red, green and blue samples a P3 text made by p3_picture holds, in file order.
std::vector<std::uint8_t> p3_samples(std::int32_t width, std::int32_t height);

// A 128 x 96 tile sheet and a 96 x 72 font sheet as the game's files hold them: every pixel
// either opaque or the transparent cyan.
std::string tile_sheet_text();
std::string font_sheet_text();

}  // namespace vantu::bench
