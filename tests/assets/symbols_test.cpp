// The pictures with the colour-blind symbols (assets/symbols/): each is its plain picture with the
// symbols drawn on it and nothing else changed; the seven ball symbols stay apart when the
// pictures are turned to grey, as a player who cannot tell the colours apart sees them; and in a
// 518 x 921 window every symbol is at least 16 px wide and tall, and no two of them look alike
// however the heptagon has turned them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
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
    // Grey levels over the symbol's square (its outline and smoothing included): of the ball
    // with its symbol, and what the symbol changed (the ball's own grey taken away, so its colour
    // cannot tell it apart).
    const double half = assets::kBallSymbolReach + assets::kSymbolOutline / 2.0 + 1.0;
    auto inSquare = [half](int x, int y) {
        return std::fabs(x + 0.5 - 25.0) <= half && std::fabs(y + 0.5 - 25.0) <= half;
    };
    std::vector<std::vector<double>> greys, marks;
    for (int side = 1; side <= assets::kSides; ++side) {
        const std::string file = assets::sideColour(side).texture;
        Png plain(assetPath(file));
        Png marked(assetPath(variant(file)));
        ASSERT_TRUE(plain.ok() && marked.ok()) << file;
        std::vector<double> g, m;
        for (int y = 0; y < marked.height(); ++y) {
            for (int x = 0; x < marked.width(); ++x) {
                if (!inSquare(x, y)) continue;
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
            // about an eighth of the square changing between ink and ball. The closest pairs:
            // triangle and star in grey (33), diamond and star with the colour taken away (26).
            EXPECT_GT(meanDifference(greys[i], greys[j]), 25.0);
            EXPECT_GT(meanDifference(marks[i], marks[j]), 18.0);
        }
    }
}

// ---- The symbols as a 518 x 921 window shows them (921 px for the 1334 design units).

constexpr double kWindowPxPerUnit = 921.0 / 1334.0;
constexpr double kBallScale = 1.2;  // a ball picture's pixel is 1.2 units

// One symbol in its own frame (x right, y towards its top, window pixels from its centre), read
// from its picture: the symbols picture against the plain one at the symbol's centre, turned by
// the symbol's turn.
class SymbolOnScreen {
public:
    SymbolOnScreen(const std::string& file, assets::Point centre, double turn, double pxPerPixel,
                   double reach)
        : plain_(std::make_shared<Png>(assetPath(file))),
          marked_(std::make_shared<Png>(assetPath(variant(file)))),
          centre_(centre),
          cos_(std::cos(turn)),
          sin_(std::sin(turn)),
          pixelsPerPx_(1.0 / pxPerPixel),
          half_(assets::symbolBound(reach) * pxPerPixel) {}
    bool ok() const { return plain_->ok() && marked_->ok(); }
    // Half the side of the window-pixel square that holds everything of the symbol.
    double half() const { return half_; }

    // Whether (u, v) is the symbol's white ink.
    bool ink(double u, double v) const {
        const Rgba p = pictureAt(*marked_, u, v);
        return std::min({p.r, p.g, p.b}) >= 200 && p.a >= 200;
    }
    // Whether the symbol changed (u, v) at all: its ink, its outline, their smoothing.
    bool drawn(double u, double v) const {
        const Rgba a = pictureAt(*plain_, u, v), b = pictureAt(*marked_, u, v);
        auto apart = [](int x, int y) { return std::abs(x - y) > 24; };
        return apart(a.r, b.r) || apart(a.g, b.g) || apart(a.b, b.b) || apart(a.a, b.a);
    }

private:
    // The nearest pixel of `png` to the frame point (u, v).
    Rgba pictureAt(const Png& png, double u, double v) const {
        const double x = (u * cos_ - v * sin_) * pixelsPerPx_;
        const double y = (u * sin_ + v * cos_) * pixelsPerPx_;
        return png.at(static_cast<int>(std::floor(centre_.x + x)),
                      static_cast<int>(std::floor(centre_.y - y)));
    }

    std::shared_ptr<const Png> plain_, marked_;  // shared by copies
    assets::Point centre_;                       // picture pixels, x right, y down
    double cos_, sin_, pixelsPerPx_, half_;
};

// The ball symbol of side `side`'s colour, upright, and the symbol on side `side` in its frame.
SymbolOnScreen ballSymbol(int side) {
    return {assets::sideColour(side).texture,
            {25.0, 25.0},
            0.0,
            kBallScale * kWindowPxPerUnit,
            assets::kBallSymbolReach};
}
SymbolOnScreen sideSymbol(int side) {
    const double centre = assets::kHeptagonPictureSide / 2.0;
    const assets::Point c = assets::sideSymbolCentre(side);
    return {"heptagon.png",
            {centre + c.x, centre - c.y},
            assets::sideSymbolTurn(side),
            kWindowPxPerUnit,
            assets::kSideSymbolReach};
}

std::string name(int side) {
    return assets::symbolName(assets::sideSymbol(side));
}

constexpr double kStep = 0.25;  // window pixels between the points looked at

TEST(SymbolPictures, EverySymbolIsAtLeastSixteenPixelsWideAndTallInA518x921Window) {
    for (int side = 1; side <= assets::kSides; ++side) {
        for (const bool onBall : {true, false}) {
            SCOPED_TRACE(name(side) + (onBall ? " on its ball" : " on its side"));
            const SymbolOnScreen symbol = onBall ? ballSymbol(side) : sideSymbol(side);
            ASSERT_TRUE(symbol.ok());
            double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
            for (double v = -symbol.half(); v <= symbol.half(); v += kStep) {
                for (double u = -symbol.half(); u <= symbol.half(); u += kStep) {
                    if (!symbol.drawn(u, v)) continue;
                    left = std::min(left, u);
                    right = std::max(right, u);
                    bottom = std::min(bottom, v);
                    top = std::max(top, v);
                }
            }
            EXPECT_GE(right - left, 16.0);
            EXPECT_GE(top - bottom, 16.0);
        }
    }
}

// A symbol's white ink on a fine grid of its frame (kStep window pixels), its ink's centre at
// the grid's middle, so that two of them can be laid on each other and turned.
class InkGrid {
public:
    explicit InkGrid(const SymbolOnScreen& s) : half_(s.half()), n_(cells(s.half())) {
        double su = 0.0, sv = 0.0, count = 0.0;
        for (int j = 0; j < n_; ++j) {
            for (int i = 0; i < n_; ++i) {
                if (!s.ink(at(i), at(j))) continue;
                su += at(i);
                sv += at(j);
                count += 1.0;
            }
        }
        const double cu = su / count, cv = sv / count;
        ink_.assign(static_cast<std::size_t>(n_ * n_), 0);
        for (int j = 0; j < n_; ++j) {
            for (int i = 0; i < n_; ++i) {
                ink_[static_cast<std::size_t>(j * n_ + i)] = s.ink(cu + at(i), cv + at(j));
            }
        }
    }
    double half() const { return half_; }
    // Ink at (u, v), window pixels from the ink's centre.
    bool ink(double u, double v) const {
        const int i = static_cast<int>(std::lround((u + half_) / kStep));
        const int j = static_cast<int>(std::lround((v + half_) / kStep));
        if (i < 0 || j < 0 || i >= n_ || j >= n_) return false;
        return ink_[static_cast<std::size_t>(j * n_ + i)] != 0;
    }

private:
    static int cells(double half) { return static_cast<int>(2.0 * half / kStep) + 1; }
    double at(int cell) const { return cell * kStep - half_; }

    double half_;
    int n_;
    std::vector<char> ink_;
};

// The share of two symbols' ink that differs, window pixel by window pixel (each pixel's share
// of ink, from 2 x 2 points), with the second one turned by `turn` radians about its ink's
// centre: 0 for the same shape, 1 for shapes that do not overlap.
double differingShare(const InkGrid& a, const InkGrid& b, double turn) {
    const double c = std::cos(turn), s = std::sin(turn);
    const int pixels = static_cast<int>(std::ceil(std::max(a.half(), b.half())));
    double differ = 0.0, either = 0.0;
    for (int py = -pixels; py < pixels; ++py) {
        for (int px = -pixels; px < pixels; ++px) {
            double inA = 0.0, inB = 0.0;
            for (int k = 0; k < 4; ++k) {
                const double u = px + (k % 2 + 0.5) / 2.0, v = py + (k / 2 + 0.5) / 2.0;
                inA += a.ink(u, v) ? 0.25 : 0.0;
                inB += b.ink(c * u + s * v, -s * u + c * v) ? 0.25 : 0.0;
            }
            differ += std::fabs(inA - inB);
            either += std::max(inA, inB);
        }
    }
    return differ / either;
}

TEST(SymbolPictures, NoTwoSymbolsLookAlikeInA518x921WindowHoweverTheyAreTurned) {
    // On the sides, where they are smallest, and on the balls, which stay upright while the
    // heptagon turns its sides to any angle.
    for (const bool onBall : {true, false}) {
        std::vector<InkGrid> symbols;
        for (int side = 1; side <= assets::kSides; ++side) {
            const SymbolOnScreen symbol = onBall ? ballSymbol(side) : sideSymbol(side);
            ASSERT_TRUE(symbol.ok());
            symbols.emplace_back(symbol);
        }
        for (int i = 0; i < assets::kSides; ++i) {
            for (int j = i + 1; j < assets::kSides; ++j) {
                double least = 1.0;
                for (int degrees = 0; degrees < 360; degrees += 3) {
                    least = std::min(least, differingShare(symbols[i], symbols[j],
                                                           degrees * assets::kPi / 180.0));
                }
                // The closest pairs: triangle and diamond (0.31 on the sides, 0.32 on the
                // balls), the dot and the triangle (0.36). The symbols before these were drawn
                // 16 px wide had the square and the diamond at 0.25.
                EXPECT_GE(least, 0.3) << name(i + 1) << " / " << name(j + 1)
                                      << (onBall ? " on the balls" : " on the sides");
            }
        }
    }
}

}  // namespace
