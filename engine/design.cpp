#include "engine/design.h"

#include <cmath>

namespace engine {

float fixedHeightWidth(Size pixels, float designHeight) {
    if (pixels.width <= 0.0f || pixels.height <= 0.0f || designHeight <= 0.0f) return 0.0f;
    // In double, with a small tolerance, so that a whole number of units up to float noise
    // stays that number.
    const double units = static_cast<double>(pixels.width) * designHeight / pixels.height;
    return static_cast<float>(std::ceil(units - 1e-4));
}

}  // namespace engine
