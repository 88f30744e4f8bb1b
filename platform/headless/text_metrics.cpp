/*
 * Builds font tables from text records and works out a line's pixel extents from them. In parse(),
 * each font record selects the face that the records after it fill, so order matters in the file.
 * measure() looks for the whole text among the recorded ones first; otherwise it decodes the text
 * and moves a pen along the glyphs, widening one box around them. Advances and kerning stay in
 * 26.6 units, 64 to a pixel, while glyph boxes are whole pixels.
 */
#include "platform/headless/text_metrics.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace platform {

namespace {

// SDL_ttf's FT_FLOOR: whole pixels of a 26.6 value, rounded down.
int floorPixels(int value) {
    // Clearing the low six bits makes the division exact, so negative values round down too: -65
    // becomes -128 and gives -2, where plain division would give -1.
    return (value & -64) / 64;
}

// The code points of UTF-8 `text`; false on a malformed sequence.
bool decodeUtf8(const std::string& text, std::vector<char32_t>& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            c = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            c = lead & 0x0F;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            c = lead & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // Tested before the loop reads ahead: a three-byte lead at index 3 of a 5-byte text would
        // need index 5, which is past the end.
        if (i + static_cast<std::size_t>(extra) >= text.size()) return false;  // cut short
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 0xE9.
            c = (c << 6) | (next & 0x3F);
        }
        out.push_back(c);
        i += 1 + static_cast<std::size_t>(extra);
    }
    return true;
}

}  // namespace

bool TextMetricsTable::parse(const std::string& text, std::string& error) {
    faces_.clear();
    std::istringstream lines(text);
    std::string line;
    Face* face = nullptr;
    int number = 0;
    // One stream for every line: making a stream (its locale and buffers) cost more than
    // reading the line.
    std::istringstream in;
    std::string kind;
    while (std::getline(lines, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        // str() does not reset the stream's state, so the end-of-file flag left by the previous
        // line would make every read of this one fail.
        in.clear();
        in.str(line);
        // On a line of blanks the read below stores nothing; without this the previous record's
        // kind would be used again instead of the line being refused.
        kind.clear();
        in >> kind;
        const auto bad = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            // A malformed line drops the faces already read, so a failed parse leaves an empty
            // table, not half of one.
            faces_.clear();
            return false;
        };
        if (kind == "font") {
            std::string name;
            int points = 0;
            Face f;
            if (!(in >> name >> points >> f.ascent >> f.height))
                return bad("font NAME POINTS ASCENT HEIGHT expected");
            // Map entries do not move, so `face` stays valid as the table grows. A second record
            // for the same font and size empties the earlier face.
            face = &faces_[{name, points}];
            *face = f;
        } else if (kind == "text") {
            if (face == nullptr) return bad("text before the first font");
            int w = 0;
            int h = 0;
            // get() takes exactly one separating space; any further spaces belong to the text and
            // are part of its key.
            if (!(in >> w >> h) || w < 0 || h < 0 || in.get() != ' ') {
                return bad("text WIDTH HEIGHT TEXT expected");
            }
            std::string rest;
            std::getline(in, rest);
            if (rest.empty()) return bad("text WIDTH HEIGHT TEXT expected");
            face->texts[rest] = {w, h};
        } else if (kind == "glyph" || kind == "kern" || kind == "join") {
            if (face == nullptr) return bad(kind + " before the first font");
            long first = 0;
            if (!(in >> first) || first < 0) return bad("a code point expected");
            if (kind == "glyph") {
                Glyph g;
                if (!(in >> g.advance >> g.minX >> g.maxX >> g.minY >> g.maxY)) {
                    return bad("glyph CODEPOINT ADVANCE MINX MAXX MINY MAXY expected");
                }
                face->glyphs[static_cast<char32_t>(first)] = g;
                continue;
            }
            long second = 0;
            if (!(in >> second) || second < 0) return bad("a second code point expected");
            const auto pair =
                std::make_pair(static_cast<char32_t>(first), static_cast<char32_t>(second));
            if (kind == "join") {
                face->joined.insert(pair);
                continue;
            }
            int delta = 0;
            if (!(in >> delta)) return bad("kern FIRST SECOND ADVANCE expected");
            face->kerning[pair] = delta;
        } else {
            return bad("unknown record \"" + kind + "\"");
        }
    }
    return true;
}

bool TextMetricsTable::has(const std::string& font, int points) const {
    return faces_.count({font, points}) != 0;
}

bool TextMetricsTable::measure(const std::string& font, int points, const std::string& text,
                               int& width, int& height) const {
    const auto it = faces_.find({font, points});
    if (it == faces_.end()) return false;
    const Face& face = it->second;
    // Looked up before any glyph work, so a recorded text can be measured even if it contains a
    // joined pair.
    if (const auto fixed = face.texts.find(text); fixed != face.texts.end()) {
        width = fixed->second.first;
        height = fixed->second.second;
        return true;
    }
    std::vector<char32_t> chars;
    if (!decodeUtf8(text, chars)) return false;

    int x = 0;  // pen position, 26.6
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = face.height;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const auto g = face.glyphs.find(chars[i]);
        if (g == face.glyphs.end()) return false;
        int advance = g->second.advance;
        if (i + 1 < chars.size()) {
            const auto pair = std::make_pair(chars[i], chars[i + 1]);
            if (face.joined.count(pair) != 0) return false;
            const auto k = face.kerning.find(pair);
            // Kerning changes the advance of the first glyph of the pair, so it moves the next
            // glyph and not this one's box.
            if (k != face.kerning.end()) advance += k->second;
        }
        // Only the box position is floored; the pen keeps its fraction. After two advances of 100
        // the pen is at 200, so the third glyph's box starts from pixel 3.
        const int left = floorPixels(x);
        minX = std::min(minX, left + g->second.minX);
        maxX = std::max(maxX, left + g->second.maxX);
        // Glyph heights count up from the baseline, rows count down from the top: with ascent 20,
        // a maxY of 22 gives row -2 and makes the text 2 pixels taller.
        minY = std::min(minY, face.ascent - g->second.maxY);
        maxY = std::max(maxY, face.ascent - g->second.minY);
        x += advance;
    }
    // The final pen position counts as well, so a trailing space can widen the text. An empty text
    // gets width 0 and the face's height.
    maxX = std::max(maxX, floorPixels(x));
    width = maxX - minX;
    height = maxY - minY;
    return true;
}

}  // namespace platform
