// The window's icon, under Xvfb (skipped where xvfb-run, xwininfo or xprop is missing): the
// window carries the application icon from the assets, and an icon that cannot be read is logged
// while the window opens without it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/scenario.h"
#include "xvfb.h"

namespace {

// Runs the game in a window with `assets` for two seconds; meanwhile asks xprop for its window's
// _NET_WM_ICON (into icon.txt) until an icon shows or the game ends. Answers the game's exit code.
int runAndReadIcon(const scenario::TempFolder& f, const std::string& assets) {
    std::ostringstream inner;
    inner << "'" << TILT_BINARY << "' --assets '" << assets << "' --store '" << f.file("store.json")
          << "' --frames 120 2>'" << f.file("stderr.txt") << "' & game=$!; "
          << "while kill -0 $game 2>/dev/null; do "
          << "id=$(xwininfo -root -tree | awk '/\"tiltorbit\"/ {print $1; exit}'); "
          << "if [ -n \"$id\" ]; then xprop -id \"$id\" _NET_WM_ICON 2>/dev/null | head -c 200 >'"
          << f.file("icon.txt") << "'; grep -q 'Icon (' '" << f.file("icon.txt")
          << "' && break; fi; sleep 0.05; done; wait $game";
    { std::ofstream(f.file("run.sh")) << inner.str() << "\n"; }
    std::ostringstream cmd;
    cmd << xvfb::prefix() << "bash '" << f.file("run.sh") << "' >/dev/null 2>&1";
    const int status = std::system(cmd.str().c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(WindowIcon, TheWindowCarriesTheApplicationIcon) {
    if (!xvfb::available("xwininfo xprop"))
        GTEST_SKIP() << "xvfb-run, Xvfb, xwininfo or xprop is not installed";
    scenario::TempFolder f;
    EXPECT_EQ(runAndReadIcon(f, TILT_ASSETS_DIR), 0) << scenario::readFile(f.file("stderr.txt"));
    EXPECT_NE(scenario::readFile(f.file("icon.txt")).find("Icon (128 x 128)"), std::string::npos)
        << scenario::readFile(f.file("icon.txt"));
}

TEST(WindowIcon, AnUnreadableIconIsLoggedAndTheWindowOpensWithoutIt) {
    if (!xvfb::available("xwininfo xprop"))
        GTEST_SKIP() << "xvfb-run, Xvfb, xwininfo or xprop is not installed";
    scenario::TempFolder f;
    // The game's assets, with an icon.png that is not a picture.
    const std::filesystem::path assets = f.file("assets");
    std::filesystem::create_directory(assets);
    for (const auto& entry : std::filesystem::directory_iterator(TILT_ASSETS_DIR)) {
        if (entry.path().filename() == "icon.png") continue;
        std::filesystem::create_symlink(entry.path(), assets / entry.path().filename());
    }
    { std::ofstream(assets / "icon.png") << "not a picture"; }
    EXPECT_EQ(runAndReadIcon(f, assets.string()), 0);
    const std::string stderrText = scenario::readFile(f.file("stderr.txt"));
    EXPECT_NE(stderrText.find("window icon: cannot read " + (assets / "icon.png").string()),
              std::string::npos)
        << stderrText;
    EXPECT_EQ(scenario::readFile(f.file("icon.txt")).find("Icon ("), std::string::npos);
}

}  // namespace
