// The pictures with the colour-blind symbols (assets/symbols/): each is its plain picture with the
// symbols drawn on it and nothing else changed, and the seven ball symbols stay apart when the
// pictures are turned to grey, as a player who cannot tell the colours apart sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/assets/png_reader.h"
#include "tools/heptagon_geometry.h"
#include "tools/symbol_layout.h"

namespace {

using assets_test::assetPath;
using assets_test::Png;
using assets_test::Rgba;

// A circle of the picture, pixels (x right, y down).
struct Circle {
    double x, y, r;
    bool holds(int px, int py) const { return std::hypot(px + 0.5 - x, py + 0.5 - y) <= r; }
};

struct SymbolPicture {
    std::string file;
    std::vector<Circle> symbols;  // outside these the picture is the plain one
};

std::vector<SymbolPicture> symbolPictures() {
    std::vector<SymbolPicture> out;
    const double ball = assets::symbolBound(assets::kBallSymbolReach);
    for (int side = 1; side <= assets::kSides; ++side) {
        out.push_back({assets::sideColour(side).texture, {{25.0, 25.0, ball}}});
    }
    SymbolPicture heptagon{"heptagon.png", {}};
    const double centre = assets::kHeptagonPictureSide / 2.0;
    for (int side = 1; side <= assets::kSides; ++side) {
        const assets::Point c = assets::sideSymbolCentre(side);
        heptagon.symbols.push_back(
            {centre + c.x, centre - c.y, assets::symbolBound(assets::kSideSymbolReach)});
    }
    out.push_back(heptagon);
    return out;
}

std::string variant(const std::string& file) {
    return std::string(assets::kSymbolsFolder) + "/" + file;
}

bool same(Rgba a, Rgba b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Grey level (0..255) of a pixel as seen on the game's white background.
double grey(Rgba p) {
    const double a = p.a / 255.0;
    const double luma = 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
    return luma * a + 255.0 * (1.0 - a);
}

TEST(SymbolPictures, DifferFromThePlainPicturesOnlyAtTheSymbols) {
    for (const SymbolPicture& pic : symbolPictures()) {
        SCOPED_TRACE(pic.file);
        Png plain(assetPath(pic.file));
        Png marked(assetPath(variant(pic.file)));
        ASSERT_TRUE(plain.ok());
        ASSERT_TRUE(marked.ok());
        ASSERT_EQ(marked.width(), plain.width());
        ASSERT_EQ(marked.height(), plain.height());
        int changedOutside = 0;
        std::vector<int> changed(pic.symbols.size(), 0);
        std::vector<int> area(pic.symbols.size(), 0);
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                const bool differs = !same(plain.at(x, y), marked.at(x, y));
                bool inside = false;
                for (std::size_t i = 0; i < pic.symbols.size(); ++i) {
                    if (!pic.symbols[i].holds(x, y)) continue;
                    inside = true;
                    ++area[i];
                    changed[i] += differs;
                }
                changedOutside += differs && !inside;
            }
        }
        EXPECT_EQ(changedOutside, 0) << "pixels changed away from the symbols";
        for (std::size_t i = 0; i < pic.symbols.size(); ++i) {
            EXPECT_GT(changed[i], area[i] / 10) << "symbol " << i + 1 << " is (nearly) missing";
        }
    }
}

TEST(SymbolPictures, TheSevenBallsStayApartInGrey) {
    // Grey levels over the symbol's circle: of the ball with its symbol, and what the symbol
    // changed (the ball's own grey taken away, so its colour cannot tell it apart).
    const Circle area{25.0, 25.0, assets::symbolBound(assets::kBallSymbolReach)};
    std::vector<std::vector<double>> greys, marks;
    for (int side = 1; side <= assets::kSides; ++side) {
        const std::string file = assets::sideColour(side).texture;
        Png plain(assetPath(file));
        Png marked(assetPath(variant(file)));
        ASSERT_TRUE(plain.ok() && marked.ok()) << file;
        std::vector<double> g, m;
        for (int y = 0; y < marked.height(); ++y) {
            for (int x = 0; x < marked.width(); ++x) {
                if (!area.holds(x, y)) continue;
                g.push_back(grey(marked.at(x, y)));
                m.push_back(grey(marked.at(x, y)) - grey(plain.at(x, y)));
            }
        }
        greys.push_back(g);
        marks.push_back(m);
    }
    auto meanDifference = [](const std::vector<double>& a, const std::vector<double>& b) {
        double sum = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i) sum += std::fabs(a[i] - b[i]);
        return sum / static_cast<double>(a.size());
    };
    for (int i = 0; i < assets::kSides; ++i) {
        for (int j = i + 1; j < assets::kSides; ++j) {
            SCOPED_TRACE(std::string(assets::symbolName(assets::sideSymbol(i + 1))) + " / " +
                         assets::symbolName(assets::sideSymbol(j + 1)));
            // White ink against a ball differs by 60 to 150 grey levels, so a mean of 18 is
            // about an eighth of the circle changing between ink and ball. The closest pairs:
            // triangle and star in grey (31), dot and star with the colour taken away (23).
            EXPECT_GT(meanDifference(greys[i], greys[j]), 25.0);
            EXPECT_GT(meanDifference(marks[i], marks[j]), 18.0);
        }
    }
}

}  // namespace
