// The shape file and the picture "heptagon.png" describe the same seven sides: the polygons read
// from the shape file tile the ring without gap or overlap, and every point inside a side's
// polygon is painted in that side's colour in the picture, with green at the bottom and the
// others following clockwise on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "tests/assets/png_reader.h"
#include "tools/heptagon_geometry.h"

namespace {

using assets_test::assetPath;
using assets_test::Png;
using assets_test::Rgba;

struct Vec {
    double x;
    double y;
};
using Polygon = std::vector<Vec>;

struct Body {
    std::map<std::string, std::string> values;  // scalar entries: key -> text
    std::vector<Polygon> polygons;
};

// The value element that follows <key>name</key> in a <dict>, or an empty node.
pugi::xml_node valueOf(pugi::xml_node dict, const char* name) {
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        if (std::strcmp(key.text().get(), name) == 0) return key.next_sibling();
    }
    return {};
}

std::vector<std::pair<std::string, Body>> readShapeFile(const std::string& path) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(path.c_str())) << path;
    std::vector<std::pair<std::string, Body>> bodies;
    const pugi::xml_node bodiesDict = valueOf(doc.child("plist").child("dict"), "bodies");
    for (pugi::xml_node key = bodiesDict.child("key"); key; key = key.next_sibling("key")) {
        Body body;
        const pugi::xml_node dict = key.next_sibling();
        for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
            const pugi::xml_node v = k.next_sibling();
            if (std::strcmp(v.name(), "array") != 0) body.values[k.text().get()] = v.text().get();
        }
        for (pugi::xml_node poly : valueOf(dict, "polygons").children("array")) {
            Polygon polygon;
            for (pugi::xml_node point : poly.children("array")) {
                const pugi::xml_node x = point.child("real");
                polygon.push_back(
                    {x.text().as_double(), x.next_sibling("real").text().as_double()});
            }
            body.polygons.push_back(polygon);
        }
        bodies.emplace_back(key.text().get(), body);
    }
    return bodies;
}

double cross(Vec o, Vec a, Vec b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double signedArea(const Polygon& p) {
    double twice = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec a = p[i];
        const Vec b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2.0;
}

class HeptagonShape : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bodies_ = new std::vector<std::pair<std::string, Body>>(
            readShapeFile(assetPath("physics/multiple.plist")));
        picture_ = new Png(assetPath("heptagon.png"));
    }
    static void TearDownTestSuite() {
        delete bodies_;
        delete picture_;
    }

    // The side polygon of side tag `side` (1..7), read from the shape file.
    static const Polygon& side(int side) { return (*bodies_)[side - 1].second.polygons.at(0); }

    // The picture's pixel under a point in design units (y up, relative to the centre).
    static Rgba pixelAt(Vec p) {
        const double centre = picture_->width() / 2.0;
        return picture_->at(static_cast<int>(std::floor(centre + p.x)),
                            static_cast<int>(std::floor(centre - p.y)));
    }

    static void expectColour(Rgba pixel, int sideTag) {
        const assets::Rgb want = assets::sideColour(sideTag).rgb;
        EXPECT_EQ(pixel.a, 255);
        EXPECT_NEAR(pixel.r, want.r, 2);
        EXPECT_NEAR(pixel.g, want.g, 2);
        EXPECT_NEAR(pixel.b, want.b, 2);
    }

    static std::vector<std::pair<std::string, Body>>* bodies_;
    static Png* picture_;
};

std::vector<std::pair<std::string, Body>>* HeptagonShape::bodies_ = nullptr;
Png* HeptagonShape::picture_ = nullptr;

TEST_F(HeptagonShape, FileHoldsTheSevenSidesWithMaterialAndFilters) {
    const char* names[] = {"heptagon",  "heptagon2", "heptagon3", "heptagon4",
                           "heptagon5", "heptagon6", "heptagon7"};
    ASSERT_EQ(bodies_->size(), 7u);
    for (int i = 0; i < 7; ++i) {
        const auto& [name, body] = (*bodies_)[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(name, names[i]);
        EXPECT_DOUBLE_EQ(std::stod(body.values.at("density")), 0.1);
        EXPECT_DOUBLE_EQ(std::stod(body.values.at("restitution")), 0.5);
        EXPECT_DOUBLE_EQ(std::stod(body.values.at("friction")), 0.5);
        // Every category and collision bit set, so the sides collide with the ball.
        EXPECT_EQ(body.values.at("category"), "4294967295");
        EXPECT_EQ(body.values.at("collision"), "4294967295");
        ASSERT_EQ(body.polygons.size(), 1u);
        const Polygon& p = body.polygons[0];
        ASSERT_EQ(p.size(), 4u);
        // Convex and counter-clockwise: every turn is to the left.
        for (size_t k = 0; k < 4; ++k) EXPECT_GT(cross(p[k], p[(k + 1) % 4], p[(k + 2) % 4]), 0);
    }
}

TEST_F(HeptagonShape, SidesTileTheRingWithoutGapOrOverlap) {
    ASSERT_EQ(bodies_->size(), 7u);
    // The ring between two regular heptagons with apothems 215 and 250.
    const double ring = 7.0 * std::tan(assets::kPi / 7.0) * (250.0 * 250.0 - 215.0 * 215.0);
    double total = 0.0;
    std::vector<Vec> corners;
    for (int s = 1; s <= 7; ++s) {
        total += signedArea(side(s));
        for (Vec v : side(s)) {
            // Inner corners on the inner apothem line, outer ones on the outer line.
            const double r = std::hypot(v.x, v.y);
            EXPECT_TRUE(std::abs(r - 215.0 / std::cos(assets::kPi / 7)) < 0.01 ||
                        std::abs(r - 250.0 / std::cos(assets::kPi / 7)) < 0.01)
                << "side " << s << " corner at radius " << r;
            corners.push_back(v);
        }
    }
    EXPECT_NEAR(total, ring, 0.5);
    // Neighbours share their radial edges: each corner belongs to exactly two sides.
    for (Vec c : corners) {
        int shared = 0;
        for (Vec d : corners) shared += std::hypot(c.x - d.x, c.y - d.y) < 0.01;
        EXPECT_EQ(shared, 2) << c.x << "," << c.y;
    }
}

TEST_F(HeptagonShape, PictureShowsEachPolygonInItsSideColour) {
    ASSERT_EQ(bodies_->size(), 7u);
    ASSERT_TRUE(picture_->ok());
    for (int s = 1; s <= 7; ++s) {
        SCOPED_TRACE("side " + std::to_string(s));
        const Polygon& p = side(s);
        // A grid of points inside the quadrilateral, a few units clear of its edges.
        for (double u : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            for (double v : {0.1, 0.5, 0.9}) {
                const Vec inner{p[0].x + (p[3].x - p[0].x) * u, p[0].y + (p[3].y - p[0].y) * u};
                const Vec outer{p[1].x + (p[2].x - p[1].x) * u, p[1].y + (p[2].y - p[1].y) * u};
                const Vec at{inner.x + (outer.x - inner.x) * v, inner.y + (outer.y - inner.y) * v};
                expectColour(pixelAt(at), s);
            }
        }
        // Just outside the ring, beyond the middle and the corners of the side, and just inside
        // its hole: nothing is painted.
        const Vec mid{(p[1].x + p[2].x) / 2, (p[1].y + p[2].y) / 2};
        const double len = std::hypot(mid.x, mid.y);
        for (double r : {len + 3.0, 212.0, 120.0}) {
            EXPECT_EQ(pixelAt({mid.x / len * r, mid.y / len * r}).a, 0) << "radius " << r;
        }
        const double corner = std::hypot(p[1].x, p[1].y);
        EXPECT_EQ(pixelAt({p[1].x / corner * (corner + 3), p[1].y / corner * (corner + 3)}).a, 0);
    }
    EXPECT_EQ(pixelAt({0, 0}).a, 0);
}

TEST_F(HeptagonShape, GreenIsAtTheBottomAndTheColoursFollowClockwiseOnScreen) {
    ASSERT_TRUE(picture_->ok());
    const int centre = picture_->width() / 2;
    // Straight below the centre, 232 px down the picture's rows: green.
    expectColour(picture_->at(centre, centre + 232), 1);
    // Clockwise on screen from the bottom (towards the left first), a seventh of a turn each.
    const char* order[] = {"green", "red", "orange", "gray", "blue", "yellow", "purple"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(order[i]);
        const double a = i * 2.0 * assets::kPi / 7.0;  // clockwise on screen, from straight down
        const int x = static_cast<int>(std::floor(centre - 232.0 * std::sin(a)));
        const int y = static_cast<int>(std::floor(centre + 232.0 * std::cos(a)));
        const Rgba p = picture_->at(x, y);
        int match = 0;
        for (int s = 1; s <= 7; ++s) {
            const assets::Rgb c = assets::sideColour(s).rgb;
            if (std::abs(p.r - c.r) <= 2 && std::abs(p.g - c.g) <= 2 && std::abs(p.b - c.b) <= 2)
                match = s;
        }
        ASSERT_NE(match, 0);
        EXPECT_STREQ(assets::sideColour(match).name, order[i]);
    }
}

}  // namespace
