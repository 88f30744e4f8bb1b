// tilt_text_metrics: writes the text-metrics table, with which a backend without SDL_ttf (the
// headless one) measures labels exactly as SDL_ttf's TTF_SizeUTF8 does.
//   tilt_text_metrics <assets dir> <out file>
// For each label style of the game (game/text_styles.h) it opens the font from <assets dir> at
// the whole point size, as the SDL backends do, and records for every printable ASCII character
// SDL_ttf's glyph box (TTF_GlyphMetrics32) and HarfBuzz's advance, and for every pair of them
// the kerning HarfBuzz adds to the first one's advance, and each of the game's fixed texts
// (game::kFixedTexts) whole, as TTF_SizeUTF8 measures it. HarfBuzz is set up as SDL_ttf 2.20 sets
// it up (its FreeType functions, default load flags, left to right, unknown script), so the
// advances are SDL_ttf's own. The format is described in platform/headless/text_metrics.h.
// Exits non-zero on any failure.
#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/text_styles.h"

namespace {

constexpr int kFirstChar = 32;  // space
constexpr int kLastChar = 126;  // '~'

// One shaped run: HarfBuzz's glyphs and positions (26.6 pixels).
struct Shaped {
    std::vector<hb_codepoint_t> glyphs;
    std::vector<hb_glyph_position_t> positions;
};

Shaped shape(hb_font_t* font, const std::string& text) {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, HB_SCRIPT_UNKNOWN);
    hb_buffer_add_utf8(buffer, text.c_str(), -1, 0, -1);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    Shaped out;
    for (unsigned i = 0; i < count; ++i) {
        out.glyphs.push_back(info[i].codepoint);
        out.positions.push_back(pos[i]);
    }
    hb_buffer_destroy(buffer);
    return out;
}

bool plain(const hb_glyph_position_t& p) {
    return p.x_offset == 0 && p.y_offset == 0 && p.y_advance == 0;
}

// The charmap SDL_ttf picks (TTF_OpenFontIndexDPIRW): full Unicode first, then the BMP ones.
void selectCharmap(FT_Face face) {
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap map = face->charmaps[i];
        if (map->platform_id == 3 && map->encoding_id == 10) {
            FT_Set_Charmap(face, map);
            return;
        }
    }
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap map = face->charmaps[i];
        if ((map->platform_id == 3 && (map->encoding_id == 1 || map->encoding_id == 0)) ||
            (map->platform_id == 2 && map->encoding_id == 1) || map->platform_id == 0) {
            FT_Set_Charmap(face, map);
            return;
        }
    }
}

struct Glyph {
    int codepoint;
    hb_codepoint_t id;
    int advance;  // 26.6
};

// Writes the records of one font at one point size; false on failure (said on stderr).
bool writeStyle(FT_Library library, const std::string& dir, const char* fontName, int points,
                std::ostream& out) {
    const std::string path = dir + "/" + fontName;
    TTF_Font* ttf = TTF_OpenFont(path.c_str(), points);
    if (ttf == nullptr) {
        std::cerr << "tilt_text_metrics: cannot open " << path << ": " << TTF_GetError() << '\n';
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        std::cerr << "tilt_text_metrics: FreeType cannot open " << path << '\n';
        TTF_CloseFont(ttf);
        return false;
    }
    selectCharmap(face);
    FT_Set_Char_Size(face, 0, points * 64, 0, 0);
    hb_font_t* font = hb_ft_font_create(face, nullptr);
    hb_ft_font_set_load_flags(font, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);

    bool ok = true;
    out << "font " << fontName << ' ' << points << ' ' << TTF_FontAscent(ttf) << ' '
        << TTF_FontHeight(ttf) << '\n';
    std::vector<Glyph> glyphs;
    for (int c = kFirstChar; c <= kLastChar && ok; ++c) {
        if (!TTF_GlyphIsProvided32(ttf, static_cast<Uint32>(c))) continue;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        TTF_GlyphMetrics32(ttf, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &advance);
        const Shaped one = shape(font, std::string(1, static_cast<char>(c)));
        if (one.glyphs.size() != 1 || !plain(one.positions[0])) {
            std::cerr << "tilt_text_metrics: " << fontName << " shapes '" << static_cast<char>(c)
                      << "' into other than one plain glyph\n";
            ok = false;
            break;
        }
        glyphs.push_back({c, one.glyphs[0], one.positions[0].x_advance});
        out << "glyph " << c << ' ' << one.positions[0].x_advance << ' ' << minx << ' ' << maxx
            << ' ' << miny << ' ' << maxy << '\n';
    }
    // Pairs: the kerning on the first glyph, or a pair HarfBuzz joins or moves otherwise (a
    // ligature), which the table cannot measure.
    for (const Glyph& a : glyphs) {
        for (const Glyph& b : glyphs) {
            const std::string text{static_cast<char>(a.codepoint), static_cast<char>(b.codepoint)};
            const Shaped two = shape(font, text);
            const bool kept = two.glyphs.size() == 2 && two.glyphs[0] == a.id &&
                              two.glyphs[1] == b.id && plain(two.positions[0]) &&
                              plain(two.positions[1]) && two.positions[1].x_advance == b.advance;
            if (!kept) {
                out << "join " << a.codepoint << ' ' << b.codepoint << '\n';
            } else if (two.positions[0].x_advance != a.advance) {
                out << "kern " << a.codepoint << ' ' << b.codepoint << ' '
                    << two.positions[0].x_advance - a.advance << '\n';
            }
        }
    }
    // The game's fixed texts in this style, whole, as SDL_ttf measures them.
    for (const game::FixedText& fixed : game::kFixedTexts) {
        if (std::string(fixed.style.font) != fontName ||
            static_cast<int>(std::lround(fixed.style.size)) != points) {
            continue;
        }
        int w = 0, h = 0;
        if (TTF_SizeUTF8(ttf, fixed.text, &w, &h) != 0) {
            std::cerr << "tilt_text_metrics: cannot measure '" << fixed.text << "'\n";
            ok = false;
            continue;
        }
        out << "text " << w << ' ' << h << ' ' << fixed.text << '\n';
    }
    hb_font_destroy(font);
    FT_Done_Face(face);
    TTF_CloseFont(ttf);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tilt_text_metrics <assets dir> <out file>\n";
        return 2;
    }
    const std::string dir = argv[1];
    const std::string outPath = argv[2];
    if (TTF_Init() != 0) {
        std::cerr << "tilt_text_metrics: SDL_ttf: " << TTF_GetError() << '\n';
        return 1;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::cerr << "tilt_text_metrics: cannot start FreeType\n";
        return 1;
    }
    const std::string tmpPath = outPath + ".tmp";
    std::ofstream out(tmpPath);
    out << "# tiltorbit text metrics, written by tilt_text_metrics from the fonts; do not edit.\n"
        << "# font NAME POINTS ASCENT HEIGHT / glyph CODEPOINT ADVANCE_26.6 MINX MAXX MINY MAXY /"
        << " kern FIRST SECOND ADVANCE_26.6 / join FIRST SECOND / text WIDTH HEIGHT TEXT\n";
    bool ok = true;
    std::set<std::pair<std::string, int>> done;
    for (const game::TextStyle& style : game::kTextStyles) {
        const int points = static_cast<int>(std::lround(style.size));
        if (!done.insert({style.font, points}).second) continue;
        ok = writeStyle(library, dir, style.font, points, out) && ok;
    }
    out.close();
    FT_Done_FreeType(library);
    TTF_Quit();
    if (!ok || !out) {
        std::cerr << "tilt_text_metrics: cannot write " << outPath << '\n';
        std::remove(tmpPath.c_str());
        return 1;
    }
    if (std::rename(tmpPath.c_str(), outPath.c_str()) != 0) {
        std::cerr << "tilt_text_metrics: cannot write " << outPath << '\n';
        return 1;
    }
    return 0;
}
