// Where --autoplay gets its player. The built-in player lives in its own library; a build
// without it answers null here, and the program refuses --autoplay.
#pragma once

#include <memory>

#include "runner/input_source.h"

namespace runner {

// A new built-in player for mode `mode` (0 or 1), or null when this build has none.
std::unique_ptr<InputSource> createAutoplayPlayer(int mode);

}  // namespace runner
