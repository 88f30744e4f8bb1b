// The run loop: ticks the engine with the injected input until the frame limit or the end of the
// application, carries out the script's dump and screenshot commands after their frame's tick,
// and writes the final dump and screenshot.
//
// Frame numbers count ticks from 0: the script's events for frame F are dispatched in the
// (F+1)-th tick. Headless, ticks run back to back; in a window each tick waits for the display
// (Platform::waitForFrames) and runs as many frames as are due.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "runner/input_source.h"
#include "runner/script.h"

namespace runner {

struct RunPlan {
    // Ticks back to back instead of pacing to the display.
    bool headless = true;
    // Stop after this many frames; negative: until the application ends.
    int frames = -1;
    // Input sources asked in this order each frame (not owned).
    std::vector<InputSource*> sources;
    // Its dump and screenshot commands are carried out (not owned; may be null).
    const Script* script = nullptr;
    // Written after the last frame; empty: not written.
    std::string dumpFile;
    std::string screenshotFile;
};

// Runs the plan on a launched engine. Returns the exit code: 0, or 1 when a dump or screenshot
// that was asked for could not be written (each failure is also logged).
int runFrames(engine::Engine& engine, const RunPlan& plan);

// Writes engine::dumpEngine(engine) to `path` as indented JSON; false (logged) on failure.
bool writeDump(engine::Engine& engine, const std::string& path);
// Draws the current frame into a PNG at `path`; false (logged) on failure.
bool writeScreenshot(engine::Engine& engine, const std::string& path);

}  // namespace runner
