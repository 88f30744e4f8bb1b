// The replay viewer in a window under openbox, on Xvfb: Space pauses, Left and Right go 5 s back
// and on (stopping at the start), period and comma step a frame (paused), ] and [ change the
// speed, a drag on the bar's track goes to where it is let go, a click on the game plays, and
// Escape ends the watch with the dump of where it stood. Skipped where xvfb-run, Xvfb, openbox,
// xdotool, xwininfo or xprop is missing. viewer_in_window.sh does the driving.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/scenario.h"
#include "xvfb.h"

namespace {

// Where a viewer's log line says the watch stands.
struct Stand {
    bool said = false;
    std::string what;
    long frame = -1;
    long frames = -1;
    bool paused = false;
    std::string speed;
};

std::map<std::string, Stand> stepsOf(const std::string& out) {
    std::map<std::string, Stand> steps;
    const std::regex line(
        R"(^(\w+) tiltorbit: viewer: ([a-z ]+): frame (\d+) of (\d+) \([0-9:]+\), (paused|playing) at ([0-9.]+)x$)");
    std::istringstream in(out);
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        if (!std::regex_match(text, m, line)) continue;
        Stand s;
        s.said = true;
        s.what = m[2];
        s.frame = std::stol(m[3]);
        s.frames = std::stol(m[4]);
        s.paused = m[5] == "paused";
        s.speed = m[6];
        steps[m[1]] = s;
    }
    return steps;
}

TEST(WindowViewer, KeysDragAndClickWorkTheViewerAndEscapeLeaves) {
    if (!xvfb::available("openbox xdotool xwininfo xprop"))
        GTEST_SKIP() << "xvfb-run, Xvfb, openbox, xdotool, xwininfo or xprop is not installed";
    scenario::TempFolder folder;
    // Fifty seconds of the built-in player's run, on a screen of its own proportions.
    scenario::RunDef record;
    record.frames = 3000;
    record.extraArgs = {"--autoplay", "--size", "720x1280", "--record", folder.file("run.replay")};
    ASSERT_EQ(scenario::run(record).exitCode, 0);

    std::ostringstream cmd;
    cmd << xvfb::prefix("1280x1600", 700, 100) << "bash '" << TILT_SOURCE_DIR
        << "/tests/platform/viewer_in_window.sh' '" << TILT_BINARY << "' '" << TILT_ASSETS_DIR
        << "' '" << folder.path() << "' '" << folder.file("run.replay") << "' 720 1280 >'"
        << folder.file("steps.txt") << "' 2>&1";
    const int status = std::system(cmd.str().c_str());
    const std::string out = scenario::readFile(folder.file("steps.txt"));
    const std::string said = scenario::readFile(folder.file("window.log"));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << said;
    std::map<std::string, Stand> steps = stepsOf(out);

    struct Want {
        const char* step;
        const char* what;
        long frame;  // -1: checked below
        bool paused;
        const char* speed;
    };
    const Want wants[] = {
        {"pause", "pause", -1, true, "1"},    {"back", "back", 0, true, "1"},
        {"on", "on", 600, true, "1"},         {"steps", "a frame back", 602, true, "1"},
        {"faster", "faster", 602, true, "4"}, {"slower", "slower", 602, true, "2"},
        {"drag", "go to", -1, true, "2"},     {"click", "play", -1, false, "2"},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.step);
        const Stand& s = steps[w.step];
        ASSERT_TRUE(s.said) << out << said;
        EXPECT_EQ(s.what, w.what);
        EXPECT_EQ(s.frames, 3000);
        if (w.frame >= 0) {
            EXPECT_EQ(s.frame, w.frame) << out;
        }
        EXPECT_EQ(s.paused, w.paused);
        EXPECT_EQ(s.speed, w.speed);
    }
    // Paused just after the 10 s it started at; the drag let go in the track's middle.
    EXPECT_GE(steps["pause"].frame, 600);
    EXPECT_NEAR(static_cast<double>(steps["drag"].frame), 1500.0, 60.0) << out;
    EXPECT_EQ(steps["click"].frame, steps["drag"].frame);
    // Escape ended the watch where it stood, with its dump.
    EXPECT_NE(out.find("exit 0"), std::string::npos) << out << said;
    const nlohmann::json end = nlohmann::json::parse(scenario::readFile(folder.file("end.json")));
    EXPECT_GE(end["frame"].get<long>(), steps["drag"].frame);
    EXPECT_LT(end["frame"].get<long>(), 3000);
}

}  // namespace
