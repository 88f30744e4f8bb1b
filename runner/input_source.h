// Something that injects input into the running game, frame by frame: the input script, the
// built-in player. The run loop asks every source once per frame, before that frame's tick.
#pragma once

#include <vector>

#include "engine/engine.h"

namespace runner {

class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends the events to dispatch in frame `frame` (0 is the first frame after start-up),
    // positions in design units. `engine` shows what is on screen now.
    virtual void collect(engine::Engine& engine, int frame,
                         std::vector<engine::InputEvent>& out) = 0;
};

}  // namespace runner
