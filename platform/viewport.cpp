#include "platform/viewport.h"

#include <cmath>

namespace platform {

float visibleWidthFor(engine::Size pixels) {
    if (pixels.width <= 0.0f || pixels.height <= 0.0f) return 0.0f;
    // Computed as the engine's view does, so both agree on every size; the small tolerance
    // keeps a width that is a whole number of units up to rounding noise from gaining one.
    const double units = static_cast<double>(pixels.width) * kDesignHeight / pixels.height;
    return static_cast<float>(std::ceil(units - 1e-4));
}

Viewport makeViewport(engine::Size pixels, float layoutWidth) {
    Viewport v;
    v.pixels = pixels;
    v.scale = pixels.height > 0.0f ? pixels.height / kDesignHeight : 1.0f;
    const float visible = visibleWidthFor(pixels);
    v.layoutWidth = layoutWidth > 0.0f ? layoutWidth : visible;
    v.offsetUnits = (visible - v.layoutWidth) / 2.0f;
    return v;
}

engine::Vec2 pixelToDesign(const Viewport& v, engine::Vec2 pixel) {
    return {pixel.x / v.scale - v.offsetUnits, (v.pixels.height - pixel.y) / v.scale};
}

engine::Vec2 designToPixel(const Viewport& v, engine::Vec2 design) {
    return {(design.x + v.offsetUnits) * v.scale, v.pixels.height - design.y * v.scale};
}

}  // namespace platform
