// Running the windowed game under Xvfb from a test: whether the tools are there, and the start of
// the shell command that gives what follows a fresh X screen and a silent audio driver.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace xvfb {

// Whether xvfb-run and Xvfb are installed, and each of `moreTools` (command names separated by
// spaces, e.g. "xwininfo xprop").
inline bool available(const std::string& moreTools = "") {
    std::string check = "{ command -v xvfb-run && command -v Xvfb";
    std::string::size_type at = 0;
    while (at < moreTools.size()) {
        const std::string::size_type end = std::min(moreTools.find(' ', at), moreTools.size());
        if (end > at) check += " && command -v " + moreTools.substr(at, end - at);
        at = end + 1;
    }
    check += "; } >/dev/null 2>&1";
    return std::system(check.c_str()) == 0;
}

// "... xvfb-run ... " for a screen of `screen` pixels (WxH). The display search starts at
// `firstDisplay` plus the test's pid modulo `spread`, so parallel runs rarely collide (xvfb-run
// tries the next free one when they do). `-noreset`: the server stays as it is when its last
// client leaves, so a short-lived client (xdotool, xprop) that quits before the game connects
// does not reset it under the game's feet. The X and GL
// libraries a window loads keep a few allocations to the end (libdbus, unloaded drivers), so in
// sanitizer builds the leak check of this one child is off; the headless runs keep it.
inline std::string prefix(const std::string& screen = "1280x1600", int firstDisplay = 600,
                          int spread = 300) {
    return "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
           "SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 xvfb-run -a -n " +
           std::to_string(firstDisplay + getpid() % spread) + " -s '-noreset -screen 0 " + screen +
           "x24' ";
}

}  // namespace xvfb
