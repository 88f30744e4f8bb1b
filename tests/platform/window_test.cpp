// The windowed binary. Under Xvfb (skipped where xvfb-run or Xvfb is missing): it opens a window,
// draws the title exactly as the headless backend does, a scripted tap starts a game and a key
// ends the program cleanly, and its screenshot has the fitted window's pixel size. Without a
// display it refuses to start, saying why and what to do.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "screen_check.h"
#include "tests/support/scenario.h"
#include "xvfb.h"

namespace {

struct WindowRun {
    int exitCode = -1;
    std::string stderrText;
    std::vector<nlohmann::json> trace;
    nlohmann::json dump;
};

// Runs the game in a window on a fresh 1280x1600 Xvfb screen, with a silent audio driver.
WindowRun runWindowed(const scenario::TempFolder& f, const std::string& script, int frames,
                      const std::string& size) {
    { std::ofstream(f.file("script.txt")) << script; }
    std::ostringstream cmd;
    // Display numbers of its own, apart from the other window tests'.
    cmd << xvfb::prefix("1280x1600", 100, 500) << "'" << TILT_BINARY << "' --assets '"
        << TILT_ASSETS_DIR << "' --seed 1 --store '" << f.file("store.json") << "' --frames "
        << frames << " --script '" << f.file("script.txt") << "' --screenshot '"
        << f.file("window.png") << "' --trace '" << f.file("trace.jsonl") << "' --dump '"
        << f.file("dump.json") << "'";
    if (!size.empty()) cmd << " --size " << size;
    cmd << " >'" << f.file("stdout.txt") << "' 2>'" << f.file("stderr.txt") << "'";
    WindowRun r;
    const int status = std::system(cmd.str().c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    r.stderrText = scenario::readFile(f.file("stderr.txt"));
    std::istringstream lines(scenario::readFile(f.file("trace.jsonl")));
    for (std::string line; std::getline(lines, line);) {
        r.trace.push_back(nlohmann::json::parse(line, nullptr, false));
    }
    const std::string dump = scenario::readFile(f.file("dump.json"));
    if (!dump.empty()) r.dump = nlohmann::json::parse(dump, nullptr, false);
    return r;
}

int firstFrameOf(const WindowRun& r, const std::string& event, const std::string& scene = "") {
    for (const auto& e : r.trace) {
        if (e.value("event", "") == event && (scene.empty() || e.value("scene", "") == scene)) {
            return e["frame"].get<int>();
        }
    }
    return -1;
}

TEST(Window, TitleLooksAsHeadless) {
    if (!xvfb::available()) GTEST_SKIP() << "xvfb-run or Xvfb is not installed";
    scenario::TempFolder f;
    const WindowRun w = runWindowed(f, "", 30, "750x1334");
    ASSERT_EQ(w.exitCode, 0) << w.stderrText;
    ASSERT_EQ(w.dump["stack"], nlohmann::json::array({"IntroScene"}));

    scenario::RunDef def;
    def.frames = 30;
    def.extraArgs = {"--screenshot", f.file("headless.png"), "--size", "750x1334"};
    const scenario::Result h = scenario::run(def);
    ASSERT_EQ(h.exitCode, 0) << h.stderrText;

    const testimg::Image window(f.file("window.png"));
    const testimg::Image headless(f.file("headless.png"));
    ASSERT_TRUE(window.ok());
    ASSERT_EQ(window.width(), 750);
    ASSERT_EQ(window.height(), 1334);
    int differ = 0;
    for (int y = 0; y < 1334; ++y) {
        for (int x = 0; x < 750; ++x)
            differ += !testimg::near(window.at(x, y), headless.at(x, y), 16);
    }
    EXPECT_LT(differ, 750 * 1334 / 200) << "more than 0.5% of the pixels differ";
    screencheck::checkAgainstDump(window, w.dump);
}

TEST(Window, TapStartsAGameAndAKeyEndsTheProgram) {
    if (!xvfb::available()) GTEST_SKIP() << "xvfb-run or Xvfb is not installed";
    scenario::TempFolder f;
    const WindowRun w = runWindowed(f, "30 tap 375 600\n60 key\n", 600, "");
    ASSERT_EQ(w.exitCode, 0) << w.stderrText;
    EXPECT_EQ(firstFrameOf(w, "push", "GameScene"), 30);
    EXPECT_EQ(firstFrameOf(w, "exit"), 60);

    // The window fits 90% of the display's height in the design aspect; the screenshot is drawn
    // at its size and agrees with the scene.
    const testimg::Image img(f.file("window.png"));
    ASSERT_TRUE(img.ok());
    EXPECT_NEAR(img.height(), 1440, 2);
    EXPECT_NEAR(img.width(), 1440 * 750 / 1334, 2);
    const screencheck::Counts counts = screencheck::checkAgainstDump(img, w.dump);
    EXPECT_EQ(counts.sides, 7);
}

// Without a display the windowed binary refuses at once (exit 1) rather than run unseen: both
// when the asked-for driver cannot start and when SDL would fall back to a driver that shows
// nothing. The first line is the game's reason, the second what a player can do; what the video
// drivers print themselves (Wayland's complaint about XDG_RUNTIME_DIR) is told inside the first.
TEST(Window, NoDisplayIsRefusedWithAReasonAndWhatToDo) {
    scenario::TempFolder f;
    const std::string reason = "tiltorbit: no display to open the game's window on (";
    const std::string advice =
        "tiltorbit: to play, start it from a desktop session, or set DISPLAY to the display to "
        "use (e.g. DISPLAY=:0); --headless is for tests and tools and shows nothing to play";
    const struct {
        const char* env;
        std::string first;  // the whole first line; ending in "; ": its start
    } cases[] = {
        {"env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11", reason + "x11 not available)"},
        {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=/nonexistent",
         reason + "SDL found only its offscreen video driver)"},
        {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR",
         reason + "SDL found only its offscreen video driver; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env);
        const std::string cmd = std::string(c.env) + " SDL_AUDIODRIVER=dummy '" + TILT_BINARY +
                                "' --assets '" + TILT_ASSETS_DIR + "' --frames 600 --store '" +
                                f.file("store.json") + "' 2>'" + f.file("err.txt") + "'";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::istringstream err(scenario::readFile(f.file("err.txt")));
        std::string first, second, more;
        std::getline(err, first);
        std::getline(err, second);
        if (c.first.back() == ' ') {
            EXPECT_EQ(first.rfind(c.first, 0), 0u) << first;
            EXPECT_EQ(first.back(), ')') << first;
        } else {
            EXPECT_EQ(first, c.first);
        }
        EXPECT_EQ(second, advice);
        EXPECT_FALSE(std::getline(err, more)) << "more than two lines: " << more;
    }
}

}  // namespace
