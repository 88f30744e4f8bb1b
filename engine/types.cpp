#include "engine/types.h"

#include <cmath>

namespace engine {

int framesFor(float seconds) {
    // The small tolerance keeps durations written in decimal (0.4 s = 24.0000004 frames as a
    // float) from rounding up to one frame more.
    const double frames = std::ceil(static_cast<double>(seconds) * kFramesPerSecond - 1e-4);
    return frames > 0.0 ? static_cast<int>(frames) : 0;
}

}  // namespace engine
