#include "bench/drawing_platform.h"

#include "platform/sdl_assets.h"

namespace bench {

DrawingPlatform::DrawingPlatform(engine::Size pixels)
    : platform::HeadlessPlatform(platform::HeadlessDef{pixels}),
      pixels_(pixels),
      fonts_(std::make_unique<platform::FontCache>()),
      canvas_(fonts_.get(), &link()) {}

DrawingPlatform::~DrawingPlatform() = default;

void DrawingPlatform::present(const engine::DrawList& frame) {
    if (canvas_.draw(frame, pixels_)) ++drawn_;
}

}  // namespace bench
