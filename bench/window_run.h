// The game in a real window through the SDL backend, run in this process at the display's pace,
// with every frame's work timed and every frame the pacer had to run late counted: whether the
// window holds 60 frames a second, in particular while the heptagon turns.
//
// A dropped frame is a display frame (1/60 s) that passed without a new picture: each time the
// pacer hands out n > 1 game frames at once, n - 1 were dropped. A frame's work is the time from
// the end of the wait (or the previous present) to the end of its present: input, the tick,
// drawing and presenting.
#pragma once

#include <string>

#include "bench/frame_times.h"
#include "engine/input_source.h"
#include "player/autoplay.h"

namespace bench {

// Taps the left half of the play screen every `every` frames (a fast player, or a child).
class FastTapper : public engine::InputSource {
public:
    explicit FastTapper(int every) : every_(every) {}
    void collect(engine::Engine& engine, int frame, std::vector<engine::InputEvent>& out) override;

private:
    int every_;
};

struct WindowRun {
    double seconds = 0.0;    // wall clock of the run
    int frames = 0;          // game frames run
    int dropped = 0;         // display frames without a new picture
    int droppedInTurns = 0;  // of them, right after a turning frame
    FrameTimes work;         // each frame's work, ms
    std::string error;       // why no window could be opened; empty when it ran
    double framesPerSecond() const { return seconds > 0.0 ? frames / seconds : 0.0; }
};

// Plays `frames` frames of a mode-0 game in a `pixels` window (the built-in player past the
// title and results, plus `tapper` when not null) on the display the environment names.
WindowRun runWindow(engine::Size pixels, int frames, engine::InputSource* tapper);

}  // namespace bench
