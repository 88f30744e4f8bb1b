// Headless screenshots of the real game, checked against the dump of the same frame: the title,
// a play scene before and after a turn (at two screen sizes) and the results scene show each
// ball, side and label where and in the colour the scene says.
#include <gtest/gtest.h>

#include <cmath>

#include "screen_check.h"
#include "tests/support/scenario.h"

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

}  // namespace
