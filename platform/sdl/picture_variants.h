// Pictures drawn at several densities: the asset generator writes each picture at 1x (the file
// the game names, whose size is the picture's size in design units) and, beside it, at 2x and 3x
// ("tryagain.png", "tryagain@2x.png", "tryagain@3x.png"; docs/assets.md). The drawing path draws
// from the variant that suits the screen; every size the engine sees stays the 1x one. Pure
// functions, no SDL.
//
// Invariants: scale 1 is always available (the name itself); a picture with no variant files is
// drawn from its 1x file at every density. The choice depends only on the density and on which
// variants exist, never on the sprite's own scale, so one picture keeps one file on one screen.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The scales the drawing path looks for, ascending (the generator's kPictureScales).
constexpr int kPictureScales[] = {1, 2, 3};

// The file of picture `name` at `scale`: the name itself at 1, "@<scale>x" before the extension
// of its last component otherwise ("symbols/green.png" at 2: "symbols/green@2x.png").
std::string pictureVariantName(const std::string& name, int scale);

// The scale to draw from on a screen of `density` drawing-buffer pixels per design unit, among
// `available` (ascending, 1 first): the smallest at least as dense as the screen (within 0.1 %,
// so float noise in a window's size does not double the picture), else the largest. 1 when
// `available` is empty.
int pickPictureScale(float density, const std::vector<int>& available);

}  // namespace platform
