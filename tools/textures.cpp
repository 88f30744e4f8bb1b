#include "tools/textures.h"

#include <algorithm>
#include <cmath>

#include "tools/cairo_png.h"

namespace assets {
namespace {

constexpr double kTextGrey = 85.0 / 255.0;  // the grey of the game's labels

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

// Multiplies a colour by `factor` (< 1 darkens), for white text with enough contrast.
Rgb shade(Rgb c, double factor) {
    auto one = [factor](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::lround(std::min(255.0, v * factor)));
    };
    return {one(c.r), one(c.g), one(c.b)};
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -kPi / 2.0, 0.0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0.0, kPi / 2.0);
    cairo_arc(cr, x + radius, y + h - radius, radius, kPi / 2.0, kPi);
    cairo_arc(cr, x + radius, y + radius, radius, kPi, 3.0 * kPi / 2.0);
    cairo_close_path(cr);
}

// Sets `font` at the largest size up to `maxSize` at which `text`'s ink fits in maxW x maxH,
// and returns the ink extents at that size.
cairo_text_extents_t fitText(cairo_t* cr, cairo_font_face_t* font, const std::string& text,
                             double maxSize, double maxW, double maxH) {
    cairo_set_font_face(cr, font);
    cairo_set_font_size(cr, maxSize);
    cairo_text_extents_t ink;
    cairo_text_extents(cr, text.c_str(), &ink);
    const double factor = std::min({1.0, maxW / ink.width, maxH / ink.height});
    if (factor < 1.0) {
        cairo_set_font_size(cr, maxSize * factor);
        cairo_text_extents(cr, text.c_str(), &ink);
    }
    return ink;
}

// Draws `text` with its ink box centred on (cx, cy).
void centredText(cairo_t* cr, const std::string& text, const cairo_text_extents_t& ink, double cx,
                 double cy) {
    cairo_move_to(cr, cx - ink.width / 2.0 - ink.x_bearing, cy - ink.height / 2.0 - ink.y_bearing);
    cairo_show_text(cr, text.c_str());
}

// Adds the outline of `symbol` to the path: inside the square from (-1, -1) to (1, 1), its top
// towards +y. Each one spans at least 1.56 of that square's side in both directions, so at a
// window's size it is a shape and not a speck, and the round ones differ in more than a hole:
// the dot is a solid disc, the ring a wider one with a hole half its width.
void symbolPath(cairo_t* cr, Symbol symbol) {
    auto polygon = [cr](const Point* points, int count) {
        cairo_move_to(cr, points[0].x, points[0].y);
        for (int i = 1; i < count; ++i) cairo_line_to(cr, points[i].x, points[i].y);
        cairo_close_path(cr);
    };
    switch (symbol) {
        case Symbol::Dot:
            cairo_arc(cr, 0.0, 0.0, 0.85, 0.0, 2.0 * kPi);
            break;
        case Symbol::Triangle: {
            // Equilateral, as wide as the square, centred on its height.
            const double h = std::sqrt(3.0) / 2.0;
            const Point p[3] = {{0.0, h}, {-1.0, -h}, {1.0, -h}};
            polygon(p, 3);
            break;
        }
        case Symbol::Square: {
            // Larger than the dot by a good margin, so their corners tell them apart.
            const double h = 0.95;
            const Point p[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
            polygon(p, 4);
            break;
        }
        case Symbol::Diamond: {
            // Narrower than tall, so that even turned it is not the square.
            const Point p[4] = {{0.0, 1.0}, {-0.72, 0.0}, {0.0, -1.0}, {0.72, 0.0}};
            polygon(p, 4);
            break;
        }
        case Symbol::Star: {
            Point p[10];
            for (int i = 0; i < 10; ++i) {
                const double a = kPi / 2.0 + i * kPi / 5.0;
                const double r = i % 2 == 0 ? 1.0 : 0.45;
                // Moved down by half of what its lower points leave free, centred on its height.
                p[i] = {r * std::cos(a), r * std::sin(a) - 0.095};
            }
            polygon(p, 10);
            break;
        }
        case Symbol::Cross: {
            const double w = 0.32;
            const double l = 1.0;
            const Point p[12] = {{-w, l}, {w, l},   {w, w},   {l, w},   {l, -w}, {w, -w},
                                 {w, -l}, {-w, -l}, {-w, -w}, {-l, -w}, {-l, w}, {-w, w}};
            polygon(p, 12);
            break;
        }
        case Symbol::Ring:
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * kPi);
            cairo_new_sub_path(cr);
            cairo_arc_negative(cr, 0.0, 0.0, 0.52, 2.0 * kPi, 0.0);
            break;
    }
}

// Draws `symbol` white with a dark outline, centred on (x, y) in the current user space (1 unit
// = 1 px), in a square of half-side `reach` px, turned by `turn` radians; `yUp` says which way
// the user space's y runs.
void drawSymbol(cairo_t* cr, Symbol symbol, Point at, double reach, double turn, bool yUp) {
    cairo_save(cr);
    cairo_translate(cr, at.x, at.y);
    cairo_rotate(cr, yUp ? turn : -turn);
    cairo_scale(cr, reach, yUp ? reach : -reach);
    cairo_new_path(cr);
    symbolPath(cr, symbol);
    cairo_restore(cr);  // the path stays; the outline's width is in pixels again
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, kSymbolOutline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.6);
    cairo_stroke(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

}  // namespace

std::string scaledName(const std::string& name, int scale) {
    if (scale == 1) return name;
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::size_t at = hasExtension ? dot : name.size();
    return name.substr(0, at) + "@" + std::to_string(scale) + "x" + name.substr(at);
}

bool writeBall(const std::string& path, Rgb colour, std::optional<Symbol> symbol, int scale) {
    return paintPng(path, kBallSide, kBallSide, scale, [colour, symbol](cairo_t* cr) {
        const double half = kBallSide / 2.0;
        cairo_arc(cr, half, half, half - 0.5, 0.0, 2.0 * kPi);
        setColour(cr, colour);
        cairo_fill(cr);
        if (symbol) drawSymbol(cr, *symbol, {half, half}, kBallSymbolReach, 0.0, false);
    });
}

bool writeHeptagon(const std::string& path, bool symbols, int scale) {
    constexpr int kSide = kHeptagonPictureSide;
    return paintPng(path, kSide, kSide, scale, [symbols](cairo_t* cr) {
        // Design units, y up, origin at the picture's centre.
        const double centre = kHeptagonPictureSide / 2.0;
        cairo_translate(cr, centre, centre);
        cairo_scale(cr, 1.0, -1.0);
        for (int side = 1; side <= kSides; ++side) {
            // Widened by a third of a pixel at its radial edges: each side overlaps the one
            // drawn before it, so the anti-aliased joins leave no pale seam.
            const auto corners = sidePolygon(side, 0.35);
            cairo_move_to(cr, corners[0].x, corners[0].y);
            for (int i = 1; i < 4; ++i) cairo_line_to(cr, corners[i].x, corners[i].y);
            cairo_close_path(cr);
            setColour(cr, sideColour(side).rgb);
            cairo_fill(cr);
        }
        if (!symbols) return;
        for (int side = 1; side <= kSides; ++side) {
            drawSymbol(cr, sideSymbol(side), sideSymbolCentre(side), kSideSymbolReach,
                       sideSymbolTurn(side), true);
        }
    });
}

bool writeShadow(const std::string& path) {
    return paintPng(path, kShadowWidth, kShadowHeight, [](cairo_t* cr) {
        cairo_translate(cr, kShadowWidth / 2.0, kShadowHeight / 2.0);
        cairo_scale(cr, kShadowWidth / 2.0, kShadowHeight / 2.0);
        cairo_pattern_t* soft = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1.0);
        cairo_pattern_add_color_stop_rgba(soft, 0.0, 0.25, 0.25, 0.25, 0.45);
        cairo_pattern_add_color_stop_rgba(soft, 0.6, 0.25, 0.25, 0.25, 0.30);
        cairo_pattern_add_color_stop_rgba(soft, 1.0, 0.25, 0.25, 0.25, 0.0);
        cairo_arc(cr, 0, 0, 1.0, 0.0, 2.0 * kPi);
        cairo_set_source(cr, soft);
        cairo_fill(cr);
        cairo_pattern_destroy(soft);
    });
}

bool writeTitle(const std::string& path, cairo_font_face_t* font, int scale) {
    return paintPng(path, kTitleWidth, kTitleHeight, scale, [font](cairo_t* cr) {
        const std::string name = "tiltorbit";
        const cairo_text_extents_t ink = fitText(cr, font, name, 140.0, kTitleWidth - 40.0, 112.0);
        cairo_set_source_rgba(cr, kTextGrey, kTextGrey, kTextGrey, 1.0);
        centredText(cr, name, ink, kTitleWidth / 2.0, 64.0);
        // The seven colours in side order, as a row of dots under the name.
        const double radius = 8.0;
        const double step = 30.0;
        const double y = 142.0;
        const double first = kTitleWidth / 2.0 - step * (kSides - 1) / 2.0;
        for (int side = 1; side <= kSides; ++side) {
            cairo_arc(cr, first + step * (side - 1), y, radius, 0.0, 2.0 * kPi);
            setColour(cr, sideColour(side).rgb);
            cairo_fill(cr);
        }
    });
}

bool writeButton(const std::string& path, const std::string& text, Rgb fill,
                 cairo_font_face_t* font, int scale) {
    return paintPng(path, kButtonWidth, kButtonHeight, scale, [&](cairo_t* cr) {
        const double h = kButtonHeight;
        roundedRect(cr, 1.0, 1.0, kButtonWidth - 2.0, h - 2.0, (h - 2.0) / 2.0);
        setColour(cr, shade(fill, 0.8));
        cairo_fill(cr);
        // The text leaves 0.4 of the height free at each end, most of the round caps.
        const cairo_text_extents_t ink =
            fitText(cr, font, text, 30.0, kButtonWidth - 0.8 * h, h * 0.5);
        cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
        centredText(cr, text, ink, kButtonWidth / 2.0, h / 2.0);
    });
}

bool writeSquareIcon(const std::string& path) {
    return paintPng(path, kSquareIconSide, kSquareIconSide, [](cairo_t* cr) {
        const double margin = kSquareIconSide * 0.05;
        const double gap = kSquareIconSide * 0.05;
        const double tile = (kSquareIconSide - 2.0 * margin - gap) / 2.0;
        const double radius = kSquareIconSide * 0.09;
        const int tiles[4] = {1, 2, 5, 6};  // green, red, blue, yellow
        for (int i = 0; i < 4; ++i) {
            const double x = margin + (i % 2) * (tile + gap);
            const double y = margin + (i / 2) * (tile + gap);
            roundedRect(cr, x, y, tile, tile, radius);
            setColour(cr, sideColour(tiles[i]).rgb);
            cairo_fill(cr);
        }
    });
}

}  // namespace assets
