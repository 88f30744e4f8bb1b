// The application icon: the heptagon picture (the seven sides at rotation 0) with a ball inside,
// drawn square at any size for the desktop's icon theme, the window and the web manifest.
//
// Invariants: every size is drawn from the same geometry (tools/heptagon_geometry.h), centred,
// transparent around the heptagon (the home-screen icons: opaque, smaller inside their safe
// circle); only the ring is bolder than the game's, so that it still reads at 16 px.
#pragma once

#include <string>

namespace assets {

// The sizes (px, square) of the icon theme's folders, "<size>x<size>/apps/tiltorbit.png".
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 192, 256, 512};

// The window's icon, written into the asset folder as "icon.png", px square.
constexpr int kWindowIconSide = 128;

// Draws the icon `side` px square into `path`. False (with a message on stderr) when the file
// cannot be written.
bool writeIcon(const std::string& path, int side);

// The home-screen icons of the web page, drawn into "<icons dir>/web/": maskable ones (a
// launcher cuts them to its own shape) and the 180 px Apple touch icon.
constexpr int kMaskableIconSizes[] = {192, 512};
constexpr int kAppleTouchIconSide = 180;
// The share of the side, about the centre, that every launcher's mask keeps (a circle).
constexpr double kMaskSafeDiameter = 0.8;

// Draws the icon `side` px square on an opaque white ground into `path`, the whole heptagon
// inside the safe circle (kMaskSafeDiameter), for the home screen. False (with a message on
// stderr) when the file cannot be written.
bool writeHomeScreenIcon(const std::string& path, int side);

}  // namespace assets
