#include "runner/screen_size.h"

#include "engine/design.h"

namespace runner {

std::string screenSizeProblem(long long width, long long height) {
    if (width < 1 || height < 1 || width > kMaxScreenSide || height > kMaxScreenSide) {
        return "width and height each 1 to " + std::to_string(kMaxScreenSide) + " pixels";
    }
    const float across = engine::fixedHeightWidth(
        engine::Size{static_cast<float>(width), static_cast<float>(height)});
    if (across > static_cast<float>(kMaxScreenSide)) {
        return std::to_string(width) + "x" + std::to_string(height) + " pixels show " +
               std::to_string(static_cast<long long>(across)) + " design units across; at most " +
               std::to_string(kMaxScreenSide) + " (about 12 times as wide as high)";
    }
    return "";
}

}  // namespace runner
