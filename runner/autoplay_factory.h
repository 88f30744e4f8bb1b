// Where --autoplay gets its player: the built-in player of player/, which sees only what a
// person sees. A null answer would make the program refuse --autoplay.
#pragma once

#include <memory>

#include "engine/input_source.h"

namespace runner {

// A new built-in player for mode `mode` (0 or 1).
std::unique_ptr<engine::InputSource> createAutoplayPlayer(int mode);

}  // namespace runner
