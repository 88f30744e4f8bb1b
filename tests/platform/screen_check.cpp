/*
 * Compares the pixels of a screenshot with the scene nodes of a JSON dump. One pass samples single
 * pixels at ball centres and heptagon sides, a second scans the box of each visible label, and two
 * corners are read last. Positions in the dump are design units with y up, and one Mapper turns
 * them all into image pixels. Mismatches are non-fatal test failures, so the counts returned tell
 * how much was compared, not how much matched.
 */
#include "screen_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tools/heptagon_geometry.h"

namespace screencheck {

namespace {

// Scale is pixels per design unit and y is flipped: in an image 667 high, design (100, 1134)
// becomes pixel (50, 100).
struct Mapper {
    float scale;
    float height;
    int x(double designX) const { return static_cast<int>(designX * scale); }
    int y(double designY) const { return static_cast<int>(height - designY * scale); }
};

// Null means the texture belongs to no side, which is how the caller tells balls from other
// sprites.
const assets::Colour* colourOfTexture(const std::string& texture) {
    for (int side = 1; side <= assets::kSides; ++side) {
        if (texture == assets::sideColour(side).texture) return &assets::sideColour(side);
    }
    return nullptr;
}

testimg::Rgba rgba(const assets::Rgb& c) {
    return {c.r, c.g, c.b, 255};
}

}  // namespace

// Opacity is not looked at, and 0 may also be the angle of a heptagon that is there.
float heptagonRotation(const nlohmann::json& dump) {
    for (const auto& n : dump["scene"]["nodes"]) {
        if (n.value("texture", "") == "heptagon.png" && n["visible"].get<bool>()) {
            return n["rotation"].get<float>();
        }
    }
    return 0.0f;
}

Counts checkAgainstDump(const testimg::Image& img, const nlohmann::json& dump) {
    Counts counts;
    const Mapper m{static_cast<float>(img.height()) / 1334.0f, static_cast<float>(img.height())};
    for (const auto& n : dump["scene"]["nodes"]) {
        // A translucent sprite blends with what lies under it, so its pixel could not be held to
        // the plain colour.
        if (!n["visible"].get<bool>() || n["opacity"].get<int>() < 255) continue;
        const double x = n["x"].get<double>();
        const double y = n["y"].get<double>();
        const std::string texture = n.value("texture", "");
        if (const assets::Colour* c = colourOfTexture(texture)) {
            const testimg::Rgba got = img.at(m.x(x), m.y(y));
            EXPECT_TRUE(testimg::near(got, rgba(c->rgb), 10))
                << "ball " << texture << " at " << x << "," << y << ": " << testimg::str(got);
            ++counts.balls;
        } else if (texture == "heptagon.png") {
            // Clockwise by `rot` on screen (y up): (x, y) -> (x cos + y sin, -x sin + y cos).
            const double rot = n["rotation"].get<double>() * assets::kPi / 180.0;
            for (int side = 1; side <= assets::kSides; ++side) {
                double cx = 0.0;
                double cy = 0.0;
                for (const assets::Point& p : assets::sidePolygon(side)) {
                    cx += p.x / 4.0;
                    cy += p.y / 4.0;
                }
                // At 90 degrees an offset of (0, 100) becomes (100, 0): the top turns to the
                // right.
                const double px = x + cx * std::cos(rot) + cy * std::sin(rot);
                const double py = y - cx * std::sin(rot) + cy * std::cos(rot);
                const testimg::Rgba got = img.at(m.x(px), m.y(py));
                EXPECT_TRUE(testimg::near(got, rgba(assets::sideColour(side).rgb), 10))
                    << "side " << side << " (" << assets::sideColour(side).name << ") at " << px
                    << "," << py << ": " << testimg::str(got);
                ++counts.sides;
            }
        }
    }
    for (const auto& n : dump["scene"]["nodes"]) {
        // An empty text leaves no ink, so its box would have no dark pixel to find.
        if (n["type"] != "label" || !n["visible"].get<bool>() || n["text"] == "") continue;
        // A label shrunk to fit its place shows at its scale.
        const double w = n["width"].get<double>() * n["scale_x"].get<double>();
        const double h = n["height"].get<double>() * n["scale_y"].get<double>();
        const double left = n["x"].get<double>() - n["anchor"][0].get<double>() * w;
        const double bottom = n["y"].get<double>() - n["anchor"][1].get<double>() * h;
        // Grey of the label's colour at its opacity over white.
        const double alpha = n["opacity"].get<double>() / 255.0;
        // Colour 55 at opacity 128 gives 155.
        const int grey = static_cast<int>(255 - (255 - n["color"][0].get<int>()) * alpha + 0.5);
        int darkest = 255;
        int colourful = 0;
        // Rows run from the top edge down, as the flip gives the top the smaller row. Pixels
        // outside the image read as 0 and would pull the darkest value to black.
        for (int py = m.y(bottom + h); py < m.y(bottom); ++py) {
            for (int px = m.x(left); px < m.x(left + w); ++px) {
                const testimg::Rgba c = img.at(px, py);
                // Smoothed glyph edges are lighter than the ink, so the darkest pixel stands for
                // the label's colour.
                darkest = std::min(darkest, c.r);
                if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 8) ++colourful;
            }
        }
        EXPECT_NEAR(darkest, grey, 12) << "label \"" << n["text"].get<std::string>() << "\"";
        EXPECT_EQ(colourful, 0) << "label \"" << n["text"].get<std::string>() << "\" is grey";
        ++counts.labels;
    }
    // The background.
    for (const auto& corner : {std::pair<int, int>{2, 2}, {img.width() - 3, img.height() - 3}}) {
        EXPECT_TRUE(testimg::near(img.at(corner.first, corner.second), {255, 255, 255, 255}, 0))
            << "white at " << corner.first << "," << corner.second;
    }
    return counts;
}

}  // namespace screencheck
