// The desktop host in the real window, under Xvfb (skipped where xvfb-run or Xvfb is missing):
// the results screen's leaderboard button shows a card over the game, gone two seconds later,
// while the host messages, the --host file and the game go on exactly as headless.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "test_images.h"
#include "tests/support/scenario.h"
#include "xvfb.h"

namespace {

// Runs the game in a 750x1334 window with `script`; returns the exit code.
int runWindowed(const scenario::TempFolder& f, const std::string& script, int frames) {
    { std::ofstream(f.file("script.txt")) << script; }
    std::ostringstream cmd;
    cmd << xvfb::prefix() << "'" << TILT_BINARY << "' --assets '" << TILT_ASSETS_DIR
        << "' --seed 1 --size 750x1334 --store '" << f.file("store.json") << "' --frames " << frames
        << " --script '" << f.file("script.txt") << "' --trace '" << f.file("trace.jsonl")
        << "' --host '" << f.file("host.txt") << "' >'" << f.file("stdout.txt") << "' 2>'"
        << f.file("stderr.txt") << "'";
    const int status = std::system(cmd.str().c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// Pixels of a screenshot in the box (design units, y up, one pixel a unit) that are near white.
int whitePixels(const testimg::Image& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const testimg::Rgba p = img.at(x, img.height() - 1 - y);
            n += p.r > 230 && p.g > 230 && p.b > 230;
        }
    }
    return n;
}

TEST(WindowHost, TheLeaderboardShowsACardOverTheGameForTwoSeconds) {
    if (!xvfb::available()) GTEST_SKIP() << "xvfb-run or Xvfb is not installed";
    // Headless first: when the first game is lost and where the leaderboard button is.
    scenario::RunDef def;
    def.script = "0 tap 375 667\n";
    def.frames = 240;
    const scenario::Result headless = scenario::run(def);
    ASSERT_EQ(headless.exitCode, 0) << headless.stderrText;
    int lost = -1;
    for (const auto& e : headless.events("push")) {
        if (e["scene"] == "GameOver") lost = e["frame"].get<int>();
    }
    ASSERT_GT(lost, 0) << "the first game is never lost";
    ASSERT_LT(lost, 200);
    const auto buttons = scenario::nodesWithTexture(headless.dump, "scores.png");
    ASSERT_EQ(buttons.size(), 1u);
    const int bx = static_cast<int>(buttons[0]["x"].get<float>());
    const int by = static_cast<int>(buttons[0]["y"].get<float>());

    const int press = lost + 20;
    scenario::TempFolder f;
    std::ostringstream script;
    script << "0 tap 375 667\n"
           << press << " tap " << bx << " " << by << "\n"
           << press + 10 << " screenshot " << f.file("card.png") << "\n"
           << press + 130 << " screenshot " << f.file("gone.png") << "\n";
    const int code = runWindowed(f, script.str(), press + 140);
    ASSERT_EQ(code, 0) << scenario::readFile(f.file("stderr.txt"));

    // The message went out as always: in the trace in the frame of the tap, and in the host file.
    const std::string board = R"({"calling_method_name":"ShowLeaderboard"})";
    const std::string trace = scenario::readFile(f.file("trace.jsonl"));
    EXPECT_NE(
        trace.find(R"({"frame":)" + std::to_string(press) +
                   R"(,"event":"host","json":"{\"calling_method_name\":\"ShowLeaderboard\"}"})"),
        std::string::npos);
    EXPECT_NE(scenario::readFile(f.file("host.txt")).find(board + "\n"), std::string::npos);

    const testimg::Image card(f.file("card.png"));
    const testimg::Image gone(f.file("gone.png"));
    ASSERT_TRUE(card.ok());
    ASSERT_TRUE(gone.ok());
    // A corner of the white screen is veiled while the card shows, white again after it.
    const testimg::Rgba veiled = card.at(3, 3);
    EXPECT_LT(veiled.r + veiled.g + veiled.b, 3 * 100);
    EXPECT_TRUE(testimg::near(gone.at(3, 3), {255, 255, 255, 255}, 8));
    // White lines of text in the middle of the veil: the card's four lines, about mid height.
    const int text = whitePixels(card, 100, 667 - 130, 650, 667 + 130);
    EXPECT_GT(text, 2000) << "no card text about mid height";
    // A corner band above the card has no white at all while it shows.
    EXPECT_EQ(whitePixels(card, 0, 1100, 80, 1330), 0);
    // The card is opaque: over the RATE and SHARE buttons (well above the card's lines) every
    // pixel is the veil's own colour, with nothing of the buttons' pictures or words below.
    int seeThrough = 0;
    for (int y = 330; y < 500; ++y)
        for (int x = 60; x < 690; ++x)
            if (!testimg::near(card.at(x, y), {20, 20, 20, 255}, 2)) ++seeThrough;
    EXPECT_EQ(seeThrough, 0) << "the screen below shows through the card";
}

}  // namespace
