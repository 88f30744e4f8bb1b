/*
 * Turns a side tag into an angle, corner points, a colour and a body name, all from constants, so
 * calls may come in any order. Functions that take a tag throw std::out_of_range outside its range
 * instead of wrapping or clamping. sidePolygon combines the centre angle with the two vertex radii
 * to place its corners.
 */
#include "tools/heptagon_geometry.h"

#include <cmath>
#include <stdexcept>

namespace assets {
namespace {

constexpr double kHalfSideAngle = kPi / kSides;  // half the angle a side spans at the centre

// The position is the side tag minus 1: entry 0 serves side 1 and ball tag 8, so reordering
// entries recolours sides and balls together.
constexpr std::array<Colour, kSides> kColours = {{
    {"green", "green.png", {46, 204, 113}},
    {"red", "red.png", {231, 76, 60}},
    {"orange", "orange.png", {230, 126, 34}},
    {"gray", "gray.png", {149, 165, 166}},
    {"blue", "blue.png", {52, 152, 219}},
    {"yellow", "yellow.png", {241, 196, 15}},
    {"purple", "purple.png", {155, 89, 182}},
}};

void checkSide(int side) {
    if (side < 1 || side > kSides) {
        throw std::out_of_range("heptagon side " + std::to_string(side) +
                                " does not exist; pass a side tag from 1 to 7");
    }
}

Point polar(double radius, double angle) {
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

Point plus(Point p, Point d, double scale) {
    return {p.x + d.x * scale, p.y + d.y * scale};
}

}  // namespace

double sideCentreAngle(int side) {
    checkSide(side);
    // Subtracting goes clockwise because y points up: side 1 gives -90 degrees, side 2 about
    // -141.4.
    return -kPi / 2.0 - (side - 1) * 2.0 * kPi / kSides;
}

double innerVertexRadius() {
    // A vertex lies half a side's angle away from the apothem, so it is farther out: 215 /
    // cos(180/7 degrees) is about 238.6 units.
    return kInnerApothem / std::cos(kHalfSideAngle);
}

double outerVertexRadius() {
    return kOuterApothem / std::cos(kHalfSideAngle);
}

std::array<Point, 4> sidePolygon(int side, double widen) {
    const double mid = sideCentreAngle(side);
    const double start = mid - kHalfSideAngle;  // clockwise (math) end of the side
    const double end = mid + kHalfSideAngle;
    std::array<Point, 4> corners = {
        polar(innerVertexRadius(), start), polar(outerVertexRadius(), start),
        polar(outerVertexRadius(), end), polar(innerVertexRadius(), end)};
    if (widen != 0.0) {
        // Slide along the apothem lines so each radial edge moves `widen` units outwards.
        const double along = widen / std::cos(kHalfSideAngle);
        // Both directions are at right angles to the apothem, so the corners slide along the inner
        // and outer edges and the thickness stays the same. A `widen` of 0.35 slides them by about
        // 0.388.
        const Point towardsStart = polar(1.0, mid - kPi / 2.0);
        const Point towardsEnd = polar(1.0, mid + kPi / 2.0);
        corners[0] = plus(corners[0], towardsStart, along);
        corners[1] = plus(corners[1], towardsStart, along);
        corners[2] = plus(corners[2], towardsEnd, along);
        corners[3] = plus(corners[3], towardsEnd, along);
    }
    return corners;
}

const Colour& sideColour(int side) {
    checkSide(side);
    return kColours[static_cast<std::size_t>(side - 1)];
}

const Colour& ballColour(int ballTag) {
    if (ballTag < 8 || ballTag > 7 + kSides) {
        throw std::out_of_range("ball tag " + std::to_string(ballTag) +
                                " has no colour; pass a ball tag from 8 to 14");
    }
    return kColours[static_cast<std::size_t>(ballTag - 8)];
}

std::string sideBodyName(int side) {
    checkSide(side);
    return side == 1 ? std::string("heptagon") : "heptagon" + std::to_string(side);
}

}  // namespace assets
