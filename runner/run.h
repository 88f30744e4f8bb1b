// The frame loop as an object that is stepped from outside: the desktop calls step() in a loop,
// a browser from its animation-frame call-back, the bench and the long-run tests directly.
//
// Invariants: one step() is one Platform::waitForFrames (headless: 1 frame, at once; a window
// sleeps to the display; a browser answers 0, 1 or 2 from its call-back's clock without
// sleeping), then that many frames, each: every input source in plan order, the tick, then the
// script's dump and screenshot commands of that frame. Frame numbers count ticks from 0: the
// script's events for frame F are dispatched in the (F+1)-th tick. The run is over once the
// frame limit is reached or the application has ended; finish() then writes the final dump and
// screenshot once, checks the trace and host files, and gives the exit code.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/input_source.h"
#include "runner/outputs.h"
#include "runner/script.h"

namespace runner {

struct RunPlan {
    // Stop after this many frames; negative (the default): until the application ends.
    int frames = -1;
    // Input sources asked in this order each frame (not owned; must outlive the runner).
    std::vector<engine::InputSource*> sources;
    // Its dump and screenshot commands are carried out (not owned; may be null).
    const Script* script = nullptr;
    // Written by finish(); empty (the default): not written.
    std::string dumpFile;
    std::string screenshotFile;
    // Checked by finish() for writes that failed during the run (not owned; may be null).
    RunOutputs* outputs = nullptr;
};

class Runner {
public:
    // Runs `plan` on `engine` (launched already, so that there is a game to run), which must
    // outlive the runner. Nothing runs before the first step().
    Runner(engine::Engine& engine, RunPlan plan);

    // Waits once for the platform's due frames and runs them (none once the run is over).
    // Returns whether the run goes on.
    bool step();
    // Whether the frame limit is reached or the application has ended.
    bool over() const;
    // Writes the plan's final dump and screenshot and checks its outputs (the first call only),
    // then returns the exit code: 0, or 1 when a dump, screenshot, trace or host file that was
    // asked for could not be written (each failure is logged once). Later steps run no frames.
    int finish();
    // Frames run so far.
    int frame() const { return frame_; }
    // The plan's frame limit; negative: none.
    int frameLimit() const { return plan_.frames; }

private:
    void runFrame();

    engine::Engine& engine_;
    RunPlan plan_;
    std::vector<engine::InputEvent> input_;
    int frame_ = 0;
    bool ok_ = true;
    bool finished_ = false;
};

// Writes engine::dumpEngine(engine) to `path` as indented JSON; false (logged) on failure.
bool writeDump(engine::Engine& engine, const std::string& path);
// Draws the current frame into a PNG at `path`; false (logged) on failure.
bool writeScreenshot(engine::Engine& engine, const std::string& path);

}  // namespace runner
