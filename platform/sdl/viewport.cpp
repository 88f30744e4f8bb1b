/*
 * Reduces a window size to one scale and one centring offset, which the two mappings then apply in
 * opposite order.
 */
#include "platform/sdl/viewport.h"

#include <cmath>

namespace platform {

Viewport makeViewport(engine::Size pixels, float layoutWidth) {
    Viewport v;
    v.pixels = pixels;
    // A window of zero height gets scale 1, so pixelToDesign never divides by zero.
    v.scale = pixels.height > 0.0f ? pixels.height / engine::kDesignHeight : 1.0f;
    const float visible = engine::fixedHeightWidth(pixels);
    v.layoutWidth = layoutWidth > 0.0f ? layoutWidth : visible;
    // Visible 500 and layout 400 give 50; a narrower window gives a negative offset.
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
