// The note over the game in a real window under Xvfb (skipped where xvfb-run, Xvfb or xdotool is
// missing): the player presses M and then S on the keyboard, and the window's screenshot, taken
// as the game ends with Escape while the last note shows, has it written in dark letters at the
// bottom of the layout, where the same frame without a note has only white.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "test_images.h"
#include "tests/support/scenario.h"
#include "xvfb.h"

namespace {

// Runs the game in a window; once it shows, presses `keys` (xdotool's names) one after the other,
// each once the trace has logged `logged` of the one before, then Escape. Answers the exit code.
int runPressing(const scenario::TempFolder& f, const std::vector<std::string>& keys,
                const std::vector<std::string>& logged) {
    std::ostringstream inner;
    inner
        << "'" << TILT_BINARY << "' --assets '" << TILT_ASSETS_DIR << "' --seed 1 --store '"
        << f.file("store.json") << "' --frames 100000 --trace '" << f.file("trace.jsonl")
        << "' --dump '" << f.file("dump.json") << "' --screenshot '" << f.file("window.png")
        << "' 2>'" << f.file("stderr.txt") << "' & game=$!\n"
        << "win=$(timeout 120 xdotool search --sync --onlyvisible --name '^tiltorbit$' | head -1)\n"
        << "[ -n \"$win\" ] || { kill $game; exit 3; }\n";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        inner << "xdotool key --window \"$win\" " << keys[i] << "\n"
              << "for _ in $(seq 1500); do grep -q '\"" << logged[i] << "\"' '"
              << f.file("trace.jsonl") << "' && break; sleep 0.02; done\n";
    }
    inner << "xdotool key --window \"$win\" Escape\nwait $game\n";
    { std::ofstream(f.file("run.sh")) << inner.str(); }
    const std::string cmd = xvfb::prefix("1280x1600", 400, 100) + "bash '" + f.file("run.sh") +
                            "' >'" + f.file("out.txt") + "' 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// Pixels darker than mid grey in the box of `w` x `h` design units centred on (x, y).
int darkPixels(const testimg::Image& img, float layoutWidth, float x, float y, float w, float h) {
    const float scale = static_cast<float>(img.height()) / 1334.0f;
    const float left = (static_cast<float>(img.width()) - layoutWidth * scale) / 2.0f;
    int dark = 0;
    for (int py = static_cast<int>((1334.0f - y - h / 2) * scale);
         py < static_cast<int>((1334.0f - y + h / 2) * scale); ++py) {
        for (int px = static_cast<int>(left + (x - w / 2) * scale);
             px < static_cast<int>(left + (x + w / 2) * scale); ++px) {
            if (px < 0 || py < 0 || px >= img.width() || py >= img.height()) continue;
            const testimg::Rgba c = img.at(px, py);
            dark += c.r + c.g + c.b < 3 * 128;
        }
    }
    return dark;
}

TEST(WindowNotice, MAndSShowTheirNotesInTheWindow) {
    if (!xvfb::available("xdotool")) GTEST_SKIP() << "xvfb-run, Xvfb or xdotool is not installed";
    scenario::TempFolder f;
    const int code = runPressing(f, {"m", "s"}, {"sound: off", "symbols: on"});
    ASSERT_EQ(code, 0) << scenario::readFile(f.file("out.txt"))
                       << scenario::readFile(f.file("stderr.txt"));
    const std::string trace = scenario::readFile(f.file("trace.jsonl"));
    EXPECT_NE(trace.find("\"sound: off\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"symbols: on\""), std::string::npos) << trace;

    // The dump at the end has the last note, and says where it is.
    const nlohmann::json dump = nlohmann::json::parse(scenario::readFile(f.file("dump.json")));
    ASSERT_TRUE(dump.contains("note")) << "the run ended after the note had gone";
    const nlohmann::json& note = dump["note"];
    EXPECT_EQ(note["text"], "Symbols on");
    const testimg::Image img(f.file("window.png"));
    ASSERT_TRUE(img.ok());
    const float layout =
        std::ceil(1334.0f * static_cast<float>(img.width()) / static_cast<float>(img.height()));
    const float x = note["x"], y = note["y"], w = note["width"], h = note["height"];
    EXPECT_GT(darkPixels(img, layout, x, y, w, h), 200) << "no letters where the note is";
    // Nothing else of the game is drawn in a band that wide around it.
    EXPECT_EQ(darkPixels(img, layout, x, y + h, 2 * w, h), 0);
    EXPECT_EQ(darkPixels(img, layout, x - 1.25f * w, y, w / 2, h), 0);
}

}  // namespace
