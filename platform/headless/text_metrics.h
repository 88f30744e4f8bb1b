// Text extents from a table instead of a font library: what lets a backend without SDL_ttf (the
// headless one in every build) give labels exactly the sizes the SDL backends give them, so
// dumps, golden values and replays agree between a desktop build and a score server.
//
// The table ("text-metrics.txt" in the asset folder) is written at build time by
// tools/text_metrics_gen.cpp for every label style of the game (game/text_styles.h), one record
// a line, `#` lines are comments:
//   font NAME POINTS ASCENT HEIGHT          the records below are for this font and size
//   glyph CODEPOINT ADVANCE MINX MAXX MINY MAXY
//                                            HarfBuzz's advance (26.6 pixels), SDL_ttf's box
//   kern FIRST SECOND ADVANCE               HarfBuzz's change to FIRST's advance before SECOND
//   join FIRST SECOND                       a pair HarfBuzz does not keep as two plain glyphs
//   text WIDTH HEIGHT TEXT                  a fixed text of the game (game::kFixedTexts; the
//                                            rest of the line after one space) as SDL_ttf
//                                            measures it whole, joined pairs and all
//
// Invariants:
// - measure() computes TTF_SizeUTF8 of SDL_ttf 2.20 built with HarfBuzz: glyphs placed at the
//   running advance, each one's box at the floor of its pen position; the width spans the boxes
//   and the final pen position, from 0 or the leftmost box; the height spans the font's height
//   and the boxes, from 0 or the highest box. tests/platform/text_metrics_test.cpp holds it to
//   SDL_ttf's own answer for every string the game shows.
// - A fixed text of the table measures as recorded. Any other string with a character missing
//   from the table, or a joined pair, is not measured.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

namespace platform {

class TextMetricsTable {
public:
    // The table's file name in the asset folder.
    static constexpr const char* kFileName = "text-metrics.txt";

    // Reads a table's text, replacing what was read before; false with the line and what is
    // wrong in `error` when it is malformed.
    bool parse(const std::string& text, std::string& error);

    // Whether the table has `font` (an asset name) at `points`.
    bool has(const std::string& font, int points) const;
    // Width and height in pixels of one line of UTF-8 `text` in `font` at `points`; false when
    // the table cannot measure it (that font and size, a character or a pair missing).
    bool measure(const std::string& font, int points, const std::string& text, int& width,
                 int& height) const;

private:
    struct Glyph {
        int advance = 0;  // 26.6
        int minX = 0, maxX = 0, minY = 0, maxY = 0;
    };
    struct Face {
        int ascent = 0;
        int height = 0;
        std::map<char32_t, Glyph> glyphs;
        std::map<std::pair<char32_t, char32_t>, int> kerning;  // 26.6
        std::set<std::pair<char32_t, char32_t>> joined;
        std::map<std::string, std::pair<int, int>> texts;  // whole fixed texts, pixels
    };
    std::map<std::pair<std::string, int>, Face> faces_;
};

}  // namespace platform
