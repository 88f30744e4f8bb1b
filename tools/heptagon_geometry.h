// The heptagon's geometry and the game's seven colours: the one source from which the picture
// "heptagon.png", the shape file "physics/multiple.plist" and the ball textures are made, so the
// picture and the bodies cannot disagree. Tests that check screenshots read the colours here.
//
// Invariants: coordinates are design units relative to the heptagon's centre, y up (1 unit is
// 1 pixel in the picture). At rotation 0 side 1 (green) lies at the bottom, horizontal; going
// clockwise on screen from it come sides 2 to 7. Each side is the convex quadrilateral between
// the inner and the outer apothem lines, cut by the rays from the centre through the vertices,
// so the seven sides tile the ring with no gap and no overlap.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace assets {

constexpr int kSides = 7;
constexpr double kPi = 3.14159265358979323846;
// Sized for the narrowest portrait screen the game supports, 9:21 (572 units wide): the
// heptagon is 541 units from tip to tip, and the ball (60 units, rising about 240 units after a
// hit) still stays well inside.
constexpr double kInnerApothem = 215.0;                       // units, centre to inner edge
constexpr double kThickness = 35.0;                           // units, inner to outer edge
constexpr double kOuterApothem = kInnerApothem + kThickness;  // 250 units
constexpr int kHeptagonPictureSide = 564;  // px, square; holds the outer vertices (r ~ 277.5)

struct Point {
    double x = 0.0;
    double y = 0.0;
};

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

// One of the seven colours, in side-tag order.
struct Colour {
    const char* name;     // "green", "red", ...
    const char* texture;  // the ball texture, "green.png", ...
    Rgb rgb;              // the colour of the side and of the ball
};

// Angle in radians (counter-clockwise from +x, y up) from the centre to the middle of side
// `side` (1..7): -90 degrees minus (side - 1) sevenths of a turn.
double sideCentreAngle(int side);

// Radius of the inner and outer vertices, units.
double innerVertexRadius();
double outerVertexRadius();

// The four corners of side `side` (1..7), counter-clockwise (y up): inner start, outer start,
// outer end, inner end. `widen` (units, default 0) moves both radial edges outwards along the
// apothem lines by that distance; the picture uses a fraction of a pixel so neighbouring sides
// overlap and no light seam shows between them. The shape file uses 0.
std::array<Point, 4> sidePolygon(int side, double widen = 0.0);

// The colour of side `side` (1..7): 1 green, 2 red, 3 orange, 4 gray, 5 blue, 6 yellow, 7 purple.
const Colour& sideColour(int side);

// The colour of play-scene ball tag 8..14 (tag b matches side b - 7).
const Colour& ballColour(int ballTag);

// Body name in the shape file of side `side` (1..7): "heptagon", "heptagon2" .. "heptagon7".
std::string sideBodyName(int side);

}  // namespace assets
