// The fixed-height mapping between window pixels (origin top-left, y down) and design units
// (origin bottom-left, y up), as engine/design.h defines it. Pure functions, no SDL.
//
// Invariants:
// - The design height (engine::kDesignHeight) always fills the window's height: scale =
//   pixelHeight / kDesignHeight pixels per unit, the same on both axes.
// - The layout width is the visible width chosen when the game starts
//   (engine::fixedHeightWidth).
//   Scenes lay themselves out once from it, so after a resize that width stays centred in the
//   window: white bars at the sides if the window became wider, the sides cut symmetrically if
//   it became narrower. The centring is in whole units of the current visible width, so for the
//   window the layout was chosen for the offset is exactly 0 and pixel x maps to x / scale.
// - Drawing and input use the same Viewport, so a tap lands where the thing under it is drawn.
#pragma once

#include "engine/design.h"
#include "engine/types.h"

namespace platform {

// Where the design area lies in a window.
struct Viewport {
    engine::Size pixels;       // the window's drawable size, pixels
    float layoutWidth = 0.0f;  // the scenes' width, design units
    float scale = 1.0f;        // pixels per design unit
    float offsetUnits = 0.0f;  // design x = 0 lies this many units right of the window's left edge
};

// The viewport of a window of `pixels` showing a layout `layoutWidth` units wide (the visible
// width chosen at start; 0 means the window's own visible width).
Viewport makeViewport(engine::Size pixels, float layoutWidth = 0.0f);

// Pixel (origin top-left) to design point (origin bottom-left).
engine::Vec2 pixelToDesign(const Viewport& v, engine::Vec2 pixel);
// Design point to pixel; the inverse of pixelToDesign.
engine::Vec2 designToPixel(const Viewport& v, engine::Vec2 design);

}  // namespace platform
