// Something that injects input into the running game, frame by frame: the input script, the
// built-in player. Whoever drives the frames (the runner) asks every source once per frame,
// before that frame's tick. Here in the engine so that the runner and the player both see it
// without seeing each other.
#pragma once

#include <vector>

#include "engine/engine.h"

namespace engine {

class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends the events to dispatch in frame `frame` (0 is the first frame after start-up),
    // positions in design units. `engine` shows what is on screen now.
    virtual void collect(Engine& engine, int frame, std::vector<InputEvent>& out) = 0;
};

}  // namespace engine
