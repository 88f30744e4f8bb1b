// The game's pictures, drawn with cairo (anti-aliased) and written as PNG files with straight
// transparency outside the drawn shapes. Sizes are in pixels of the 1x picture; the game shows
// most of them at scale 1, so 1 px is 1 design unit (the balls are shown at scale 1.2, the
// square icon at 0.25).
//
// Invariants: each writer draws one vector picture at any whole `scale`: the file is then
// `scale` times the 1x size on both axes, the same drawing in finer pixels (for dense screens;
// the game's sizes stay those of the 1x file). Scale 1 (the default) is the 1x picture.
#pragma once

#include <cairo.h>

#include <optional>
#include <string>

#include "tools/heptagon_geometry.h"
#include "tools/symbol_layout.h"

namespace assets {

constexpr int kBallSide = 50;      // px; shown at scale 1.2 it matches the 60-unit play ball
constexpr int kShadowWidth = 100;  // px
constexpr int kShadowHeight = 28;  // px
constexpr int kTitleWidth = 600;   // px
constexpr int kTitleHeight = 160;  // px
// Every button of the results column, px: 88 units high is 44 points on a 750 x 1334 phone,
// the smallest target a fingertip hits reliably; 1.15 heights apart, the column still ends
// below the numbers.
constexpr int kButtonWidth = 320;
constexpr int kButtonHeight = 88;
// px; shown at scale 0.25, so 88 units (95 at the top of its pulse), as tall as a column button.
constexpr int kSquareIconSide = 352;

// The scales every picture with variants is drawn at. Keep in step with TILT_PICTURE_SCALES in
// tools/CMakeLists.txt; the SDL backend looks for the same names (platform/sdl/picture_variants.h).
constexpr int kPictureScales[] = {1, 2, 3};

// The file name of picture `name` ("tryagain.png", "symbols/green.png") at `scale`: the name
// itself at 1, "@<scale>x" before the extension otherwise ("tryagain@2x.png").
std::string scaledName(const std::string& name, int scale);

// Each writer returns false (with a message on stderr) when the file cannot be written.

// A flat disc of one colour filling the square, transparent around it; with `symbol`, that
// symbol upright in its middle (kBallSymbolReach).
bool writeBall(const std::string& path, Rgb colour, std::optional<Symbol> symbol = std::nullopt,
               int scale = 1);

// The seven sides at rotation 0, centred on the picture, kHeptagonPictureSide px square; with
// `symbols`, each side carries its symbol (tools/symbol_layout.h).
bool writeHeptagon(const std::string& path, bool symbols = false, int scale = 1);

// A soft, semi-transparent grey ellipse. Drawn at 1x only: it has no edge to sharpen.
bool writeShadow(const std::string& path);

// The game's name "tiltorbit" in dark grey `font`, with a row of the seven colours under it.
bool writeTitle(const std::string& path, cairo_font_face_t* font, int scale = 1);

// A rounded pill in `fill` with `text` centred on it in white `font`, shrunk to fit.
bool writeButton(const std::string& path, const std::string& text, Rgb fill,
                 cairo_font_face_t* font, int scale = 1);

// The square button: a 2 x 2 grid of rounded tiles ("more"). Drawn at 1x only: shown at scale
// 0.25, its picture already has 4 px per design unit.
bool writeSquareIcon(const std::string& path);

}  // namespace assets
