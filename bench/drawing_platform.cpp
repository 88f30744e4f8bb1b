/*
 * Draws each presented frame into memory through the canvas and files the time that took under
 * turning or resting, as the watch judges the frame.
 */
#include "bench/drawing_platform.h"

#include <chrono>

#include "platform/backend_link.h"
#include "platform/sdl/sdl_assets.h"

namespace bench {

DrawingPlatform::DrawingPlatform(engine::Size pixels, const platform::DrawOptions& options)
    : platform::HeadlessPlatform(platform::HeadlessDef{pixels}),
      pixels_(pixels),
      fonts_(std::make_unique<platform::FontCache>(link().assets())),
      canvas_(fonts_.get(), &link(), options) {}

DrawingPlatform::~DrawingPlatform() = default;

void DrawingPlatform::present(const engine::DrawList& frame) {
    // Judged before the clock starts, so the search through the commands is not counted as
    // drawing.
    const bool turning = watch_.turning(frame);
    const auto t0 = std::chrono::steady_clock::now();
    canvas_.draw(frame, pixels_);
    draws_.add(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(),
        turning);
}

}  // namespace bench
