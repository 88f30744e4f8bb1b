// The windowed binary. Under Xvfb (skipped where xvfb-run or Xvfb is missing): it opens a window,
// draws the title exactly as the headless backend does, a scripted tap starts a game and a key
// ends the program cleanly, and its screenshot has the fitted window's pixel size. Without a
// display it refuses to start, saying why and what to do.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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

// Runs the game in a window on a fresh Xvfb screen of `screen` pixels, with a silent audio
// driver and the assets of `assets`.
WindowRun runWindowed(const scenario::TempFolder& f, const std::string& script, int frames,
                      const std::string& size, const std::string& screen = "1280x1600",
                      const std::string& assets = TILT_ASSETS_DIR) {
    { std::ofstream(f.file("script.txt")) << script; }
    std::ostringstream cmd;
    // Display numbers of its own, apart from the other window tests'.
    cmd << xvfb::prefix(screen, 100, 500) << "'" << TILT_BINARY << "' --assets '" << assets
        << "' --seed 1 --store '" << f.file("store.json") << "' --frames " << frames
        << " --script '" << f.file("script.txt") << "' --screenshot '" << f.file("window.png")
        << "' --trace '" << f.file("trace.jsonl") << "' --dump '" << f.file("dump.json") << "'";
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

// The title picture's ink in a screenshot: pixels of the name's grey (85) and pixels between it
// and the white background, in the name's part of the picture (its top 128 of 160 units; the
// coloured dots lie below), found from the dump.
struct TitleInk {
    int solid = 0;
    int between = 0;
};
TitleInk titleInk(const testimg::Image& img, const nlohmann::json& dump) {
    TitleInk ink;
    const auto& nodes = dump["scene"]["nodes"];
    for (const auto& n : nodes) {
        if (n.value("texture", "") != "title.png") continue;
        const double s = img.height() / 1334.0;
        const double left = (n["x"].get<double>() - n["width"].get<double>() / 2) * s;
        const double top = (1334.0 - n["y"].get<double>() - n["height"].get<double>() / 2) * s;
        for (int y = static_cast<int>(top); y < static_cast<int>(top + 128 * s); ++y) {
            for (int x = static_cast<int>(left);
                 x < static_cast<int>(left + n["width"].get<double>() * s); ++x) {
                const testimg::Rgba c = img.at(x, y);
                if (c.r <= 85 + 24) {
                    ++ink.solid;
                } else if (c.r < 255 - 24) {
                    ++ink.between;
                }
            }
        }
    }
    return ink;
}

// On a dense screen (a window 2668 pixels high: 2 pixels per design unit) the pictures are drawn
// from their 2x files: the title's name has as much ink as when its 1x picture is enlarged (the
// asset folder without variants), in the same place, but far fewer pixels between ink and
// background along its edges.
TEST(Window, PicturesAreSharpOnADenseScreen) {
    if (!xvfb::available()) GTEST_SKIP() << "xvfb-run or Xvfb is not installed";
    scenario::TempFolder dense;
    scenario::TempFolder plain;
    // The build's assets but the variants: every picture is its 1x file enlarged.
    const std::string oneX = plain.file("assets");
    std::filesystem::copy(TILT_ASSETS_DIR, oneX, std::filesystem::copy_options::recursive);
    int removed = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(oneX)) {
        const std::string name = e.path().filename().string();
        if (name.find("@2x.") != std::string::npos || name.find("@3x.") != std::string::npos) {
            std::filesystem::remove(e.path());
            ++removed;
        }
    }
    ASSERT_GT(removed, 0) << "the build drew no variants";

    const WindowRun sharp = runWindowed(dense, "", 30, "1500x2668", "1600x2800");
    ASSERT_EQ(sharp.exitCode, 0) << sharp.stderrText;
    const WindowRun soft = runWindowed(plain, "", 30, "1500x2668", "1600x2800", oneX);
    ASSERT_EQ(soft.exitCode, 0) << soft.stderrText;
    EXPECT_EQ(sharp.dump, soft.dump) << "the variants change nothing but the pixels";

    const testimg::Image sharpImg(dense.file("window.png"));
    const testimg::Image softImg(plain.file("window.png"));
    ASSERT_TRUE(sharpImg.ok());
    ASSERT_TRUE(softImg.ok());
    ASSERT_EQ(sharpImg.height(), 2668);
    const TitleInk s = titleInk(sharpImg, sharp.dump);
    const TitleInk b = titleInk(softImg, soft.dump);
    ASSERT_GT(b.solid, 10000) << "the title is on screen";
    EXPECT_NEAR(s.solid + s.between / 2, b.solid + b.between / 2, b.solid / 20)
        << "the same name in the same place";
    EXPECT_LT(s.between * 10, b.between * 6)
        << "edges: " << s.between << " pixels between ink and background from the 2x picture, "
        << b.between << " from the 1x picture enlarged";
    screencheck::checkAgainstDump(sharpImg, sharp.dump);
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

// A sound file cut short (a truncated MP3): the game says once which file it could not decode,
// with the decoder's own words in its line, and plays on without that sound.
TEST(Window, ASoundThatCannotBeDecodedIsNamedOnceAndTheGameGoesOn) {
    if (!xvfb::available()) GTEST_SKIP() << "xvfb-run or Xvfb is not installed";
    namespace fs = std::filesystem;
    scenario::TempFolder f;
    const std::string assets = f.file("assets");
    fs::copy(TILT_ASSETS_DIR, assets, fs::copy_options::recursive);
    const std::string loss = assets + "/loss.mp3";
    fs::resize_file(loss, fs::file_size(loss) / 3);
    // A game lost at frame 130: the loss sound is loaded, then asked for again.
    const WindowRun r = runWindowed(f, "30 tap 375 667\n", 300, "750x1334", "1280x1600", assets);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(firstFrameOf(r, "push", "GameOver"), 130) << r.stderrText;
    const std::string line = "tiltorbit: sound: cannot decode " + loss + " (";
    const std::size_t at = r.stderrText.find(line);
    ASSERT_NE(at, std::string::npos) << r.stderrText;
    EXPECT_EQ(r.stderrText.find(line, at + 1), std::string::npos) << "said once\n" << r.stderrText;
    const std::string said = r.stderrText.substr(at, r.stderrText.find('\n', at) - at);
    EXPECT_NE(said.find("Xing stream size"), std::string::npos) << said;
    EXPECT_NE(said.find("); playing without it"), std::string::npos) << said;
    // Nothing of the decoder's own on a line of its own.
    EXPECT_EQ(r.stderrText.find("\nWarning:"), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.rfind("Warning:", 0), 0u) << r.stderrText;
}

}  // namespace
