// Where --autoplay gets its player: the built-in player of player/, which sees only what a
// person sees. A null answer would make the program refuse --autoplay.
#pragma once

#include <memory>

#include "engine/input_source.h"

namespace runner {

// A new built-in player for mode `mode` (0 or 1) that loses on purpose from `loseAtScore`
// points on (0: never) and waits `reactionFrames` after each new colour before it turns
// (0: none).
std::unique_ptr<engine::InputSource> createAutoplayPlayer(int mode, int loseAtScore = 0,
                                                          int reactionFrames = 0);

}  // namespace runner
