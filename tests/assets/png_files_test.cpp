// Every generated picture decodes at its designed size; the balls are one clear colour from the
// shared palette on a transparent square; the results column fits its screen.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/assets/png_reader.h"
#include "tools/heptagon_geometry.h"

namespace {

using assets_test::assetPath;
using assets_test::Png;

struct PictureCase {
    const char* file;
    int width;
    int height;
};

const PictureCase kPictures[] = {
    {"green.png", 50, 50},   {"red.png", 50, 50},        {"orange.png", 50, 50},
    {"gray.png", 50, 50},    {"blue.png", 50, 50},       {"yellow.png", 50, 50},
    {"purple.png", 50, 50},  {"heptagon.png", 564, 564}, {"shadow.png", 100, 28},
    {"title.png", 600, 160}, {"tryagain.png", 320, 88},  {"mode0.png", 320, 88},
    {"mode1.png", 320, 88},  {"scores.png", 320, 88},    {"share.png", 320, 88},
    {"rate.png", 320, 88},   {"freelife.png", 320, 88},  {"square.png", 352, 352},
    {"icon.png", 128, 128},
};

TEST(Pictures, EveryFileDecodesAtItsSizeAndShowsSomething) {
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.file);
        Png png(assetPath(c.file));
        ASSERT_TRUE(png.ok());
        EXPECT_EQ(png.width(), c.width);
        EXPECT_EQ(png.height(), c.height);
        // Something is drawn, and not as an opaque box: the corners stay transparent.
        int drawn = 0;
        for (int y = 0; y < png.height(); ++y) {
            for (int x = 0; x < png.width(); ++x) drawn += png.at(x, y).a > 0;
        }
        EXPECT_GT(drawn, png.width() * png.height() / 20);
        EXPECT_EQ(png.at(0, 0).a, 0);
        EXPECT_EQ(png.at(png.width() - 1, png.height() - 1).a, 0);
    }
}

TEST(Pictures, EachBallIsAnOpaqueDiscOfItsPaletteColour) {
    for (int tag = 8; tag <= 14; ++tag) {
        const assets::Colour& colour = assets::ballColour(tag);
        SCOPED_TRACE(colour.texture);
        Png png(assetPath(colour.texture));
        ASSERT_TRUE(png.ok());
        const int side = png.width();
        double covered = 0.0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const auto p = png.at(x, y);
                const double r = std::hypot(x + 0.5 - side / 2.0, y + 0.5 - side / 2.0);
                if (r < side / 2.0 - 2.0) {
                    ASSERT_EQ(p.a, 255) << x << "," << y;
                    ASSERT_EQ(p.r, colour.rgb.r);
                    ASSERT_EQ(p.g, colour.rgb.g);
                    ASSERT_EQ(p.b, colour.rgb.b);
                } else if (r > side / 2.0 + 0.5) {
                    ASSERT_EQ(p.a, 0) << x << "," << y;
                }
                covered += p.a / 255.0;
            }
        }
        // A disc, not a square: about pi/4 of the square is covered.
        EXPECT_NEAR(covered / (side * side), 3.14159 / 4, 0.04);
    }
}

// The pictures drawn at 2x and 3x beside their 1x file (the shadow, the square button and the
// window's icon are 1x only): each variant is exactly that many times the 1x size on both axes, and
// it is the same drawing: averaged down over blocks of scale x scale pixels it is the 1x picture,
// within what anti-aliasing and the text's hinting move (scaled wrongly, off centre or drawn at 1x
// in a corner, it differs by tens of levels).
TEST(Pictures, EveryVariantIsTheSameDrawingAtTwiceAndThriceTheSize) {
    std::vector<std::string> names;
    for (const PictureCase& c : kPictures) {
        const std::string file = c.file;
        if (file != "shadow.png" && file != "square.png" && file != "icon.png") {
            names.push_back(c.file);
        }
    }
    for (int side = 1; side <= assets::kSides; ++side) {
        names.push_back(std::string("symbols/") + assets::sideColour(side).texture);
    }
    names.push_back("symbols/heptagon.png");
    auto premultiplied = [](const assets_test::Rgba& p) {
        return std::array<double, 4>{p.r * p.a / 255.0, p.g * p.a / 255.0, p.b * p.a / 255.0,
                                     static_cast<double>(p.a)};
    };
    for (const std::string& name : names) {
        const Png one(assetPath(name));
        ASSERT_TRUE(one.ok()) << name;
        for (int scale : {2, 3}) {
            const std::string file =
                name.substr(0, name.size() - 4) + "@" + std::to_string(scale) + "x.png";
            SCOPED_TRACE(file);
            const Png big(assetPath(file));
            ASSERT_TRUE(big.ok());
            ASSERT_EQ(big.width(), one.width() * scale);
            ASSERT_EQ(big.height(), one.height() * scale);
            double difference = 0.0;
            double worst = 0.0;  // levels, one channel of one pixel
            for (int y = 0; y < one.height(); ++y) {
                for (int x = 0; x < one.width(); ++x) {
                    std::array<double, 4> mean{};
                    for (int by = 0; by < scale; ++by) {
                        for (int bx = 0; bx < scale; ++bx) {
                            const auto p = premultiplied(big.at(x * scale + bx, y * scale + by));
                            for (int k = 0; k < 4; ++k) mean[k] += p[k] / (scale * scale);
                        }
                    }
                    const auto want = premultiplied(one.at(x, y));
                    for (int k = 0; k < 4; ++k) {
                        difference += std::fabs(mean[k] - want[k]);
                        worst = std::max(worst, std::fabs(mean[k] - want[k]));
                    }
                }
            }
            const double perChannel = difference / (4.0 * one.width() * one.height());
            // Shapes alone differ by under 0.5 levels on average; text, hinted at each size,
            // by up to about 3 (a glyph's edge moves by a fraction of a 1x pixel).
            EXPECT_LT(perChannel, 5.0) << "the largest difference is " << worst;
        }
    }
}

// The application icon in every size of the icon theme: square at its size, the seven sides in
// their colours and places (side 1 at the bottom, the rest clockwise), even at 16 px.
TEST(Pictures, EveryIconSizeShowsTheSevenSidesInPlace) {
    const int sizes[] = {16, 32, 48, 64, 128, 192, 256, 512};
    for (int size : sizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        SCOPED_TRACE(name);
        Png png(std::string(TILT_ICONS_DIR) + "/" + name + "/apps/tiltorbit.png");
        ASSERT_TRUE(png.ok());
        ASSERT_EQ(png.width(), size);
        ASSERT_EQ(png.height(), size);
        EXPECT_EQ(png.at(0, 0).a, 0);
        // The middle of each side's ring, found from the side's direction (rows go down).
        const double ringMiddle = size / 2.0 * 0.8;
        for (int side = 1; side <= assets::kSides; ++side) {
            const double angle = assets::sideCentreAngle(side);
            const double apothem = ringMiddle * std::cos(assets::kPi / assets::kSides);
            const int x = static_cast<int>(size / 2.0 + apothem * std::cos(angle));
            const int y = static_cast<int>(size / 2.0 - apothem * std::sin(angle));
            const auto p = png.at(x, y);
            const assets::Rgb want = assets::sideColour(side).rgb;
            EXPECT_GT(p.a, 200) << "side " << side;
            EXPECT_NEAR(p.r, want.r, 40) << "side " << side;
            EXPECT_NEAR(p.g, want.g, 40) << "side " << side;
            EXPECT_NEAR(p.b, want.b, 40) << "side " << side;
        }
    }
}

// On a 750 x 1334 screen the results column (free life, try again, mode, scores, share, rate,
// each 1.15 of a button's height above the one below, try again at H / 2.4) must stay clear of
// the number labels above it and of the bouncing demonstration ball below it.
TEST(Pictures, ResultsColumnFitsBetweenTheScoresAndTheBouncingBall) {
    const double screenH = 1334.0;
    const double k = 1.15;
    auto heightOf = [](const char* file) { return Png(assetPath(file)).height(); };
    const double tryAgainY = screenH / 2.4;
    const double modeY = tryAgainY + k * heightOf("mode0.png");
    const double scoresY = modeY + k * heightOf("scores.png");
    const double shareY = scoresY + k * heightOf("share.png");
    const double rateY = shareY + k * heightOf("rate.png");
    const double rateTop = rateY + heightOf("rate.png") / 2.0;
    const double freeLifeBottom =
        tryAgainY - k * heightOf("freelife.png") - heightOf("freelife.png") / 2.0;

    // The number labels hang from H - 140 in the bold font at size 145.
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont(assetPath("Avenir-Black.ttf").c_str(), 145);
    ASSERT_NE(font, nullptr);
    const double labelBottom = screenH - 140.0 - TTF_FontHeight(font);
    TTF_CloseFont(font);
    TTF_Quit();
    EXPECT_LT(rateTop, labelBottom);

    // The ball (body radius 25, drawn 30) meets the floor's top 222.13 and leaves it at its
    // capped 800 units/s under gravity 2600: its drawn top peaks at about 400.
    const double ballTop = 222.13 + 25.0 + 800.0 * 800.0 / (2.0 * 2600.0) + 30.0;
    EXPECT_GT(freeLifeBottom, ballTop);
}

}  // namespace
