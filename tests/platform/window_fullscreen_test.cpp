// Fullscreen and back under a real window manager (openbox), on Xvfb: ten round trips each with
// F11 and with Alt+Enter, the manager held while the game leaves fullscreen as a busy desktop
// is; after every trip the window has its size and place back exactly, and afterwards its
// minimum size still follows its height. Skipped where xvfb-run, Xvfb, openbox, xdotool,
// xwininfo or xprop is missing. fullscreen_round_trips.sh does the driving.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scenario.h"
#include "xvfb.h"

namespace {

constexpr int kTrips = 10;

struct Geometry {
    int w = 0, h = 0, x = 0, y = 0;
    bool operator==(const Geometry& o) const {
        return w == o.w && h == o.h && x == o.x && y == o.y;
    }
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
    return out << g.w << 'x' << g.h << '+' << g.x << '+' << g.y;
}

// One line of the script's output: "windowed G", "full N G", "back N G" or "narrow G".
struct Step {
    std::string what;
    int trip = 0;
    Geometry at;
};

std::vector<Step> readSteps(const std::string& text) {
    std::vector<Step> steps;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        Step s;
        words >> s.what;
        if (s.what == "full" || s.what == "back") words >> s.trip;
        std::string g;
        words >> g;
        char sep[3];
        std::istringstream(g) >> s.at.w >> sep[0] >> s.at.h >> sep[1] >> s.at.x >> sep[2] >> s.at.y;
        steps.push_back(s);
    }
    return steps;
}

struct Case {
    const char* name;
    const char* keys;  // as xdotool spells them
    const char* size;  // the window's size before the trips; "-": as the game opened it
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.keys << " from " << c.size;
}

class WindowFullscreen : public testing::TestWithParam<Case> {};

TEST_P(WindowFullscreen, LeavingRestoresTheWindowsSizeAndPlace) {
    if (!xvfb::available("openbox xdotool xwininfo xprop"))
        GTEST_SKIP() << "xvfb-run, Xvfb, openbox, xdotool, xwininfo or xprop is not installed";
    scenario::TempFolder f;
    std::ostringstream cmd;
    cmd << xvfb::prefix("1280x1600", 900, 100) << "bash '" << TILT_SOURCE_DIR
        << "/tests/platform/fullscreen_round_trips.sh' '" << TILT_BINARY << "' '" << TILT_ASSETS_DIR
        << "' '" << f.path() << "' " << kTrips << " " << GetParam().keys << " " << GetParam().size
        << " >'" << f.file("steps.txt") << "' 2>&1";
    const int status = std::system(cmd.str().c_str());
    const std::string out = scenario::readFile(f.file("steps.txt"));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    const std::vector<Step> steps = readSteps(out);
    ASSERT_EQ(steps.size(), 2u + 2u * kTrips) << out;

    ASSERT_EQ(steps.front().what, "windowed") << out;
    const Geometry windowed = steps.front().at;
    ASSERT_GT(windowed.w, 0) << out;
    EXPECT_LT(windowed.h, 1600) << "the window does not fit the screen\n" << out;
    int restored = 0;
    for (std::size_t i = 1; i + 1 < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(testing::Message() << s.what << ' ' << s.trip);
        if (s.what == "full") {
            EXPECT_EQ(s.at, (Geometry{1280, 1600, 0, 0}));
        } else {
            ASSERT_EQ(s.what, "back") << out;
            EXPECT_EQ(s.at, windowed);
            restored += s.at == windowed;
        }
    }
    EXPECT_EQ(restored, kTrips) << out;

    // Asked for 50 points of width, the window keeps the heptagon whole at its height (the
    // picture is 564 of the 1334 design units of height): the minimum followed the height.
    const Step& narrow = steps.back();
    ASSERT_EQ(narrow.what, "narrow") << out;
    EXPECT_EQ(narrow.at.h, windowed.h);
    EXPECT_GE(narrow.at.w, windowed.h * 564 / 1334) << out;
    EXPECT_LE(narrow.at.w, windowed.h * 564 / 1334 + 2) << out;
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowFullscreen,
                         testing::Values(Case{"F11AtTheOpeningSize", "F11", "-"},
                                         Case{"AltEnterAfterAResize", "alt+Return", "700x1300"}),
                         [](const testing::TestParamInfo<Case>& c) { return c.param.name; });

}  // namespace
