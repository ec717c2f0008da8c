// The bitmap font: laying out bytes in 6 x 12 character cells from (448, 32).
#include "render/text.hpp"

#include <cstdint>

namespace vantu {
namespace {

constexpr std::int32_t glyph_width = 6;
constexpr std::int32_t glyph_height = 12;
constexpr std::int32_t glyphs_per_row = 16;
constexpr std::int32_t first_code = 32;  // the sheet starts with the space
constexpr std::int32_t text_x = 448;
constexpr std::int32_t text_y = 32;

// SDL keeps only 16 signed bits of a destination position; a cell further out would wrap
// round onto the screen instead of falling off its edge, so it is not drawn at all.
constexpr std::int64_t farthest_position = 32767;

}  // namespace

void draw_text(const DrawContext& context, std::string_view text) {
    // Wide counters: a text of any length cannot overflow them.
    std::int64_t line = 0;
    std::int64_t column = 0;
    for (char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '\n') {
            ++line;
            column = 0;
            continue;
        }
        if (c < first_code) {
            continue;
        }
        const std::int64_t x = text_x + glyph_width * column;
        const std::int64_t y = text_y + glyph_height * line;
        if (x <= farthest_position && y <= farthest_position) {
            // Codes from 128 address rows below a 96 x 72 sheet; SDL clips the copy to the sheet.
            const std::int32_t index = c - first_code;
            ml_blit(context.font, context.screen, glyph_width * (index % glyphs_per_row),
                    glyph_height * (index / glyphs_per_row), glyph_width, glyph_height,
                    static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        }
        ++column;
    }
}

}  // namespace vantu
