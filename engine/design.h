// The game's design resolution and the fixed-height mapping from screen pixels to design units.
// The view, the director, the backends' pixel mapping, the headless default screen and the bench
// take both from here, so they cannot disagree.
//
// Invariants:
// - The visible area is always the design height high (1334 units) and its origin is (0, 0);
//   its width follows the screen's proportions: ceil(pixels.width * 1334 / pixels.height), so a
//   screen of 750 x 1334 pixels (or 375 x 667) shows exactly 750 units, one of 1080 x 1920 751.
// - A width that is a whole number of units up to rounding noise does not gain one.
#pragma once

#include "engine/types.h"

namespace engine {

// The design resolution the game sets at start-up, design units.
constexpr float kDesignWidth = 750.0f;
constexpr float kDesignHeight = 1334.0f;

// The screen the headless backend and the bench assume without another size: one pixel per
// design unit, pixels.
constexpr Size kDesignScreen{kDesignWidth, kDesignHeight};

// Visible width in design units of a screen of `pixels` whose height shows `designHeight`
// units: ceil(width * designHeight / height). 0 for an empty screen.
float fixedHeightWidth(Size pixels, float designHeight = kDesignHeight);

}  // namespace engine
