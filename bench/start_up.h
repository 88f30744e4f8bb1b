// Start-up of the game binary, measured from outside: from spawning it to its first drawn frame,
// and to its exit.
//
// - Headless the first drawn frame is the screenshot of frame 0: the time until that PNG file is
//   closed (inotify), its drawing and encoding included.
// - In a window it is the moment the window's first picture reaches the display: the bench
//   watches a strip of pixels in the middle of the screen (the window opens centred) until it
//   changes; a private Xvfb's black root shows until then.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct StartUp {
    double firstFrameMs = -1.0;  // median; negative when it could not be measured
    double exitMs = -1.0;        // median, --frames 1 (headless: the same runs)
};

// Median over `runs` runs of `binary` headless, its assets in `assetsDir`.
StartUp headlessStartUp(const std::string& binary, const std::string& assetsDir, int runs);
// The same in a window on the X display `display` (software renderer as the environment says).
StartUp windowStartUp(const std::string& binary, const std::string& assetsDir,
                      const std::string& display, int runs);

// Runs `args` with the environment plus `extraEnv` and waits; wall-clock seconds, or a negative
// value when it failed.
double timeRun(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv);

}  // namespace bench
