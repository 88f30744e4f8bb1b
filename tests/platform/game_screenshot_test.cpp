// Headless screenshots of the real game, checked against the dump of the same frame: the title,
// a play scene before and after a turn (at two screen sizes) and the results scene show each
// ball, side and label where and in the colour the scene says; on portrait screens from 3:4 to
// 9:21 nothing is cut off at the sides and nothing covers anything else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "screen_check.h"
#include "tests/support/scenario.h"
#include "tools/heptagon_geometry.h"
#include "tools/symbol_layout.h"

namespace {

struct Case {
    const char* name;
    const char* script;
    int frames;
    const char* size;  // --size, or empty for the default 750x1334
    const char* scene;
    bool turned;    // the heptagon has turned one side
    int minBalls;   // ball sprites expected
    int minLabels;  // labels expected
};

TEST(GameScreenshot, ScreensAgreeWithTheScene) {
    const Case cases[] = {
        {"title", "", 30, "", "IntroScene", false, 1, 1},
        {"play", "0 tap 375 600\n", 5, "", "GameScene", false, 1, 1},
        {"play, half size", "0 tap 375 600\n", 5, "375x667", "GameScene", false, 1, 1},
        {"play after one turn", "0 tap 375 600\n10 tap 375 600\n", 20, "", "GameScene", true, 1, 1},
        {"play after one turn, tall screen", "0 tap 375 600\n10 tap 375 600\n", 20, "1125x2436",
         "GameScene", true, 1, 1},
        // With no more taps the ball soon lands on a side of another colour.
        {"results", "0 tap 375 600\n", 300, "", "GameOver", false, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scenario::TempFolder shots;
        scenario::RunDef def;
        def.script = c.script;
        def.frames = c.frames;
        def.extraArgs = {"--screenshot", shots.file("shot.png")};
        if (*c.size != '\0') def.extraArgs.insert(def.extraArgs.end(), {"--size", c.size});
        const scenario::Result r = scenario::run(def);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        ASSERT_FALSE(r.dump.is_null());
        ASSERT_EQ(r.dump["stack"].back(), c.scene);
        const testimg::Image img(shots.file("shot.png"));
        ASSERT_TRUE(img.ok());
        if (*c.size != '\0') {
            EXPECT_EQ(std::to_string(img.width()) + "x" + std::to_string(img.height()), c.size);
        }
        const float rotation = screencheck::heptagonRotation(r.dump);
        EXPECT_NEAR(std::fabs(rotation), c.turned ? 360.0 / 7.0 : 0.0, 0.01);
        const screencheck::Counts counts = screencheck::checkAgainstDump(img, r.dump);
        EXPECT_GE(counts.balls, c.minBalls);
        EXPECT_GE(counts.labels, c.minLabels);
        EXPECT_EQ(counts.sides, c.scene == std::string("GameScene") ? 7 : 0);
    }
}

// A node's box on screen, design units.
struct Box {
    std::string what;
    double left, bottom, right, top;
};

// The boxes of the visible labels, buttons and heptagon pictures of a dump (the menu sits at
// (0, 0), so its items' positions are screen positions).
std::vector<Box> boxes(const nlohmann::json& nodes) {
    std::vector<Box> out;
    for (const auto& n : nodes) {
        if (!n["visible"].get<bool>()) continue;
        const std::string type = n["type"];
        if (type == "menu") {
            for (const Box& b : boxes(n["children"])) out.push_back(b);
            continue;
        }
        const std::string texture = n.value("texture", "");
        if (type != "label" && type != "menu_item" && texture != "heptagon.png") continue;
        const double w = n["width"].get<double>() * n["scale_x"].get<double>();
        const double h = n["height"].get<double>() * n["scale_y"].get<double>();
        const double left = n["x"].get<double>() - n["anchor"][0].get<double>() * w;
        const double bottom = n["y"].get<double>() - n["anchor"][1].get<double>() * h;
        out.push_back({type == "label" ? "label " + n["text"].get<std::string>() : texture, left,
                       bottom, left + w, bottom + h});
    }
    return out;
}

TEST(GameScreenshot, PortraitScreensCutNothingOffAndOverlapNothing) {
    const char* sizes[] = {"1536x2048", "1080x1920", "1080x2340", "1080x2520"};
    struct Screen {
        const char* scene;
        int frames;
    };
    // The play scene just started, and the results scene after the ball fell on a wrong side,
    // with a five-digit best score.
    const Screen screens[] = {{"GameScene", 5}, {"GameOver", 300}};
    for (const char* size : sizes) {
        for (const Screen& screen : screens) {
            SCOPED_TRACE(std::string(size) + " " + screen.scene);
            scenario::TempFolder files;
            std::ofstream(files.file("store.json")) << R"({"HIGHSCORE":99999})";
            scenario::RunDef def;
            def.script = "0 tap 300 600\n";
            def.frames = screen.frames;
            def.extraArgs = {"--screenshot", files.file("shot.png"),  "--size", size,
                             "--store",      files.file("store.json")};
            const scenario::Result run = scenario::run(def);
            ASSERT_EQ(run.exitCode, 0) << run.stderrText;
            ASSERT_EQ(run.dump["stack"].back(), screen.scene);
            const testimg::Image img(files.file("shot.png"));
            ASSERT_TRUE(img.ok());
            screencheck::checkAgainstDump(img, run.dump);

            // The visible area is 1334 units high; its width follows the screen, rounded up.
            const int pw = std::stoi(size);
            const int ph = std::stoi(std::string(size).substr(std::string(size).find('x') + 1));
            const double visibleW = std::ceil(1334.0 * pw / ph);
            const std::vector<Box> all = boxes(run.dump["scene"]["nodes"]);
            ASSERT_GE(all.size(), screen.scene == std::string("GameScene") ? 2u : 10u);
            for (std::size_t i = 0; i < all.size(); ++i) {
                const Box& a = all[i];
                EXPECT_TRUE(a.left >= 0 && a.right <= visibleW && a.bottom >= 0 && a.top <= 1334)
                    << a.what << " reaches outside the screen";
                for (std::size_t j = i + 1; j < all.size(); ++j) {
                    const Box& b = all[j];
                    if (a.what == "heptagon.png" && b.what == "heptagon.png") continue;
                    const bool apart = a.right <= b.left || b.right <= a.left ||
                                       a.top <= b.bottom || b.top <= a.bottom;
                    EXPECT_TRUE(apart) << a.what << " and " << b.what << " overlap";
                }
            }

            // Both ends of every side are on the screen: the tips are painted (not white), and the
            // middle of the side's thickness, ten units in from each end, shows the side's own
            // colour.
            if (screen.scene != std::string("GameScene")) continue;
            const double scale = ph / 1334.0;
            const double cx = visibleW / 2;
            const double cy = 1334.0 / 2;
            auto pixel = [&](double x, double y, const std::string& what) {
                const int px = static_cast<int>((cx + x) * scale);
                const int py = static_cast<int>(ph - (cy + y) * scale);
                EXPECT_TRUE(px >= 0 && px < img.width()) << what << " is off the screen";
                return img.at(std::clamp(px, 0, img.width() - 1), py);
            };
            int corners = 0;
            for (int side = 1; side <= assets::kSides; ++side) {
                const auto p = assets::sidePolygon(side);
                const assets::Point mid{(p[0].x + p[1].x + p[2].x + p[3].x) / 4,
                                        (p[0].y + p[1].y + p[2].y + p[3].y) / 4};
                const assets::Rgb& want = assets::sideColour(side).rgb;
                for (int end = 0; end < 2; ++end) {
                    const assets::Point tip = end == 0 ? p[1] : p[2];
                    const assets::Point inner = end == 0 ? p[0] : p[3];
                    const std::string what =
                        "end " + std::to_string(end) + " of side " + std::to_string(side);
                    const double r = std::hypot(tip.x, tip.y);
                    const testimg::Rgba atTip =
                        pixel(tip.x * (r - 3.0) / r, tip.y * (r - 3.0) / r, what + "'s tip");
                    EXPECT_LT(std::min({atTip.r, atTip.g, atTip.b}), 200)
                        << what << "'s tip: " << testimg::str(atTip);
                    const assets::Point m{(tip.x + inner.x) / 2, (tip.y + inner.y) / 2};
                    const double d = std::hypot(mid.x - m.x, mid.y - m.y);
                    const testimg::Rgba got =
                        pixel(m.x + (mid.x - m.x) * 10.0 / d, m.y + (mid.y - m.y) * 10.0 / d, what);
                    EXPECT_TRUE(testimg::near(got, {want.r, want.g, want.b, 255}, 12))
                        << what << ": " << testimg::str(got);
                    ++corners;
                }
            }
            EXPECT_EQ(corners, 14);
        }
    }
}

bool isBall(const std::string& texture) {
    for (int side = 1; side <= assets::kSides; ++side) {
        if (texture == assets::sideColour(side).texture) return true;
    }
    return false;
}

// --symbols: the same game draws the same screen but for the symbols, on each side (turned with
// the heptagon) and on the ball, wherever the dump puts them.
TEST(GameScreenshot, SymbolsChangeTheScreenOnlyAtTheSymbols) {
    for (const char* size : {"750x1334", "1125x2436"}) {
        SCOPED_TRACE(size);
        scenario::TempFolder shots;
        nlohmann::json dump;
        for (const char* shot : {"plain.png", "symbols.png"}) {
            scenario::RunDef def;
            def.script = "0 tap 375 600\n10 tap 375 600\n";
            def.frames = 20;
            def.extraArgs = {"--screenshot", shots.file(shot), "--size", size};
            if (shot == std::string("symbols.png")) def.extraArgs.push_back("--symbols");
            const scenario::Result r = scenario::run(def);
            ASSERT_EQ(r.exitCode, 0) << r.stderrText;
            if (!dump.is_null()) {
                EXPECT_EQ(r.dump, dump) << "the scene is the same";
            }
            dump = r.dump;
        }
        const testimg::Image plain(shots.file("plain.png"));
        const testimg::Image marked(shots.file("symbols.png"));
        ASSERT_TRUE(plain.ok() && marked.ok());
        ASSERT_EQ(plain.width(), marked.width());
        const double scale = plain.height() / 1334.0;

        // Where the symbols are on screen, pixels: centre and radius.
        struct Spot {
            std::string what;
            double x, y, r;
            int changed = 0;
        };
        std::vector<Spot> spots;
        auto add = [&](const std::string& what, double x, double y, double radius) {
            // Two pixels more for the smoothing of a turned or scaled picture.
            spots.push_back({what, x * scale, plain.height() - y * scale, radius * scale + 2.0});
        };
        for (const auto& n : dump["scene"]["nodes"]) {
            if (!n["visible"].get<bool>()) continue;
            const std::string texture = n.value("texture", "");
            const double x = n["x"].get<double>(), y = n["y"].get<double>();
            if (texture == "heptagon.png") {
                const double rot = n["rotation"].get<double>() * assets::kPi / 180.0;
                for (int side = 1; side <= assets::kSides; ++side) {
                    const assets::Point c = assets::sideSymbolCentre(side);
                    add("side " + std::to_string(side),
                        x + c.x * std::cos(rot) + c.y * std::sin(rot),
                        y - c.x * std::sin(rot) + c.y * std::cos(rot),
                        assets::symbolBound(assets::kSideSymbolReach));
                }
            } else if (isBall(texture)) {
                // A ball picture, 50 px shown at its scale.
                add(texture, x, y,
                    assets::symbolBound(assets::kBallSymbolReach) * n["scale_x"].get<double>());
            }
        }
        ASSERT_GE(spots.size(), 8u) << "seven sides and a ball";
        int changedElsewhere = 0;
        for (int py = 0; py < plain.height(); ++py) {
            for (int px = 0; px < plain.width(); ++px) {
                const testimg::Rgba a = plain.at(px, py), b = marked.at(px, py);
                const bool differs = a.r != b.r || a.g != b.g || a.b != b.b;
                bool inside = false;
                for (Spot& s : spots) {
                    if (std::hypot(px + 0.5 - s.x, py + 0.5 - s.y) > s.r) continue;
                    inside = true;
                    s.changed += differs;
                }
                changedElsewhere += differs && !inside;
            }
        }
        EXPECT_EQ(changedElsewhere, 0);
        for (const Spot& s : spots) {
            EXPECT_GT(s.changed, 0.3 * s.r * s.r)
                << s.what << " shows no symbol";  // a tenth of its circle
        }
    }
}

}  // namespace
