#include "bench/drawing_platform.h"

#include <SDL.h>

#include "platform/sdl_assets.h"
#include "platform/sdl_draw.h"

namespace bench {

DrawingPlatform::DrawingPlatform(engine::Size pixels)
    : platform::HeadlessPlatform(platform::HeadlessDef{pixels}),
      pixels_(pixels),
      fonts_(std::make_unique<platform::FontCache>()) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(pixels.width),
                                              static_cast<int>(pixels.height), 32,
                                              SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_) drawer_ = std::make_unique<platform::Drawer>(renderer_, fonts_.get());
}

DrawingPlatform::~DrawingPlatform() {
    drawer_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void DrawingPlatform::present(const engine::DrawList& frame) {
    if (!drawer_) return;
    drawer_->draw(frame, pixels_);
    ++drawn_;
}

}  // namespace bench
