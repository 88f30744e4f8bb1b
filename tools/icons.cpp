#include "tools/icons.h"

#include "tools/cairo_png.h"
#include "tools/heptagon_geometry.h"

namespace assets {
namespace {

// Inner edge of the icon's ring as a share of the outer one (the game's ring is 250 / 290; a
// bolder ring keeps the colours visible in the smallest icons).
constexpr double kRingInner = 0.70;
// The heptagon's outer vertices reach this share of half the icon.
constexpr double kFill = 0.96;
// The ball: radius and height of its centre, as shares of the outer vertex radius.
constexpr double kBallRadius = 0.2;
constexpr double kBallHeight = -0.12;

// The home-screen icons' heptagon: its outer vertices at 0.74 of half the side, a little inside
// the safe circle (0.8), so that the anti-aliased edge stays in too.
constexpr double kHomeScreenFill = 0.74;
static_assert(kHomeScreenFill < kMaskSafeDiameter, "the home-screen icon must fit its mask");

void setColour(cairo_t* cr, Rgb c) {
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// The heptagon and its ball, centred on a `side` px canvas, its outer vertices reaching `fill`
// of half the side.
void drawIcon(cairo_t* cr, int side, double fill) {
    const double half = side / 2.0;
    const double scale = half * fill / outerVertexRadius();
    // Design units, y up, origin at the heptagon's centre.
    cairo_translate(cr, half, half);
    cairo_scale(cr, scale, -scale);
    for (int s = 1; s <= kSides; ++s) {
        // Widened by a third of a pixel, as in the game's picture, so the joins show no seam.
        auto corners = sidePolygon(s, 0.35 / scale);
        corners[0] = {corners[1].x * kRingInner, corners[1].y * kRingInner};
        corners[3] = {corners[2].x * kRingInner, corners[2].y * kRingInner};
        cairo_move_to(cr, corners[0].x, corners[0].y);
        for (int i = 1; i < 4; ++i) cairo_line_to(cr, corners[i].x, corners[i].y);
        cairo_close_path(cr);
        setColour(cr, sideColour(s).rgb);
        cairo_fill(cr);
    }
    // The ball above the side of its own colour (side 1, at the bottom).
    const double r = outerVertexRadius();
    cairo_arc(cr, 0.0, kBallHeight * r, kBallRadius * r, 0.0, 2.0 * kPi);
    setColour(cr, sideColour(1).rgb);
    cairo_fill(cr);
}

}  // namespace

bool writeIcon(const std::string& path, int side) {
    return paintPng(path, side, side, [side](cairo_t* cr) { drawIcon(cr, side, kFill); });
}

bool writeHomeScreenIcon(const std::string& path, int side) {
    return paintPng(path, side, side, [side](cairo_t* cr) {
        cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
        cairo_paint(cr);
        drawIcon(cr, side, kHomeScreenFill);
    });
}

}  // namespace assets
