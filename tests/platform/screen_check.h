// Checks a screenshot against the dump written at the same frame: every top-level ball sprite
// shows its colour at its centre, a visible heptagon shows each side's colour where the geometry
// and its rotation put the side, and every label has grey ink of its colour and opacity inside its
// box. Shared by the headless game screenshots and the windowed run.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "test_images.h"

namespace screencheck {

struct Counts {
    int balls = 0;
    int sides = 0;
    int labels = 0;
};

// Adds a test failure for each disagreement; `pixelsHigh` is the screenshot's height (the
// width it shows is the dump's layout, 750 units at the default size).
Counts checkAgainstDump(const testimg::Image& img, const nlohmann::json& dump);

// The heptagon's rotation in the dump (the visible "heptagon.png" sprite), degrees; 0 if none.
float heptagonRotation(const nlohmann::json& dump);

}  // namespace screencheck
