// The bitmap text on the real SDL screen (dummy driver): cell layout, control bytes, bytes
// beyond the sheet, and the score text.
#include "render/text.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "render/score_chars.hpp"
#include "render/tests/frame_canvas.hpp"

namespace vantu {
namespace {

using testing::Canvas;
using testing::Sheet;

constexpr std::uint32_t ground = 0x00102030;

// One glyph expected in column k of line n.
struct Glyph {
    unsigned code;
    std::int32_t k;
    std::int32_t n;
};

struct Fonts {
    Sheet standard = testing::font_sheet(72);
    // Six pixel rows more: codes 128 to 143 find the top half of their cell inside the sheet.
    Sheet taller = testing::font_sheet(78);
    Surface standard_surface = nullptr;
    Surface taller_surface = nullptr;
};

const Fonts& fonts() {
    static const Fonts made = [] {
        Fonts f;
        f.standard_surface = testing::to_surface(f.standard);
        f.taller_surface = testing::to_surface(f.taller);
        return f;
    }();
    return made;
}

DrawContext text_context(bool taller) {
    return DrawContext{taller ? fonts().taller_surface : fonts().standard_surface, nullptr,
                       testing::shared_screen(), 1};
}

Canvas expected_text(const Sheet& font, const std::vector<Glyph>& glyphs) {
    Canvas frame;
    frame.fill(0, 0, 640, 480, ground);
    for (const Glyph& g : glyphs) {
        const auto index = static_cast<std::int32_t>(g.code) - 32;
        frame.blit(font, 6 * (index % 16), 12 * (index / 16), 6, 12, 448 + 6 * g.k, 32 + 12 * g.n);
    }
    return frame;
}

struct TextCase {
    const char* name;
    std::string text;
    bool taller_font;
    std::vector<Glyph> glyphs;
};

std::vector<TextCase> text_cases() {
    return {
        {"OneLine", "Sc:", false, {{'S', 0, 0}, {'c', 1, 0}, {':', 2, 0}}},
        {"LineFeedStartsTheNextLineAtColumnZero",
         "AB\nC\n\nD",
         false,
         {{'A', 0, 0}, {'B', 1, 0}, {'C', 0, 1}, {'D', 0, 3}}},
        {"CarriageReturnDrawsNothingAndStays", "A\rB", false, {{'A', 0, 0}, {'B', 1, 0}}},
        {"TrailingLineFeedDrawsNothing", "A\n", false, {{'A', 0, 0}}},
        {"OtherControlBytesAreSkipped",
         std::string("\tA\x01") + '\0' + "\x1f" + "B",
         false,
         {{'A', 0, 0}, {'B', 1, 0}}},
        {"SpaceIsCopiedLikeAnyGlyph", " ~", false, {{' ', 0, 0}, {'~', 1, 0}}},
        // Rows 6 and below lie outside a 96 x 72 sheet: nothing drawn, yet each takes its cell.
        {"HighBytesBelowTheSheetDrawNothing",
         "\x80\xff"
         "A",
         false,
         {{0x80, 0, 0}, {0xFF, 1, 0}, {'A', 2, 0}}},
        {"HighBytesDrawThePartInsideTheSheet",
         "\x80\x8f\x90"
         "A",
         true,
         {{0x80, 0, 0}, {0x8F, 1, 0}, {0x90, 2, 0}, {'A', 3, 0}}},
        {"DelIsAGlyph", "\x7f", false, {{0x7F, 0, 0}}},
    };
}

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class DrawText : public ::testing::TestWithParam<TextCase> {};

TEST_P(DrawText, LaysOutGlyphCells) {
    const TextCase& c = GetParam();
    const DrawContext context = text_context(c.taller_font);
    ASSERT_NE(context.screen, nullptr);
    ml_clearsurface(context.screen, ground);
    draw_text(context, c.text);
    const Sheet& font = c.taller_font ? fonts().taller : fonts().standard;
    EXPECT_TRUE(expected_text(font, c.glyphs).matches(context.screen));
}

INSTANTIATE_TEST_SUITE_P(Texts, DrawText, ::testing::ValuesIn(text_cases()),
                         [](const auto& p) { return std::string(p.param.name); });

// Positions SDL would wrap (its rectangles keep 16 bits) must fall off the screen, not come
// back onto it: column 10848 would land at x = 0, line 5459 at y = 4.
TEST(DrawTextFarOut, CellsBeyondTheScreenDoNotWrapBack) {
    const DrawContext context = text_context(false);
    ASSERT_NE(context.screen, nullptr);
    std::vector<Glyph> visible;
    for (std::int32_t k = 0; 448 + 6 * k < 640; ++k) {
        visible.push_back({'A', k, 0});
    }

    ml_clearsurface(context.screen, ground);
    draw_text(context, std::string(10849, 'A'));
    EXPECT_TRUE(expected_text(fonts().standard, visible).matches(context.screen));

    ml_clearsurface(context.screen, ground);
    draw_text(context, std::string(5459, '\n') + "A");
    EXPECT_TRUE(expected_text(fonts().standard, {}).matches(context.screen));
}

struct ScoreCase {
    std::int32_t score;
    const char* text;
};

TEST(ScoreText, PrefixThenPlainDecimal) {
    const ScoreCase cases[] = {
        {0, "Score:\n 0"},
        {7, "Score:\n 7"},
        {1234567, "Score:\n 1234567"},
        {INT32_MAX, "Score:\n 2147483647"},
        // Never reached by the game; the widest text still fits.
        {INT32_MIN, "Score:\n -2147483648"},
    };
    for (const ScoreCase& c : cases) {
        EXPECT_EQ(score_chars(c.score).view(), c.text) << "score " << c.score;
    }
}

// The screen positions of the score glyphs, as fixed numbers rather than through the layout rule.
TEST(ScoreText, GlyphsLandAtTheirScreenPositions) {
    struct At {
        char c;
        std::int32_t x;
        std::int32_t y;
    };
    struct Case {
        std::int32_t score;
        std::vector<At> glyphs;
    };
    const Case cases[] = {
        {0, {{'S', 448, 32}, {':', 478, 32}, {' ', 448, 44}, {'0', 454, 44}}},
        {1234567,
         {{'1', 454, 44},
          {'2', 460, 44},
          {'3', 466, 44},
          {'4', 472, 44},
          {'5', 478, 44},
          {'6', 484, 44},
          {'7', 490, 44}}},
    };
    const DrawContext context = text_context(false);
    ASSERT_NE(context.screen, nullptr);
    const Sheet& font = fonts().standard;
    for (const Case& c : cases) {
        ml_clearsurface(context.screen, ground);
        draw_text(context, score_chars(c.score).view());
        for (const At& g : c.glyphs) {
            const auto index = static_cast<unsigned char>(g.c) - 32;
            // The glyph's pixel at (1, 1) of its cell is opaque in the fixture font.
            EXPECT_EQ(kit::pixel_at(context.screen, g.x + 1, g.y + 1) & 0x00FFFFFF,
                      font.at(6 * (index % 16) + 1, 12 * (index / 16) + 1) & 0x00FFFFFF)
                << "'" << g.c << "' of score " << c.score;
        }
        // Nothing after the last digit.
        const std::int32_t end = c.glyphs.back().x + 6;
        EXPECT_EQ(kit::pixel_at(context.screen, end + 1, 45), ground);
    }
}

}  // namespace
}  // namespace vantu
