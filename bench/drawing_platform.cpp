#include "bench/drawing_platform.h"

#include <SDL.h>

#include <chrono>

#include "platform/backend_link.h"
#include "platform/sdl/sdl_assets.h"

namespace bench {

DrawingPlatform::DrawingPlatform(engine::Size pixels)
    : platform::HeadlessPlatform(platform::HeadlessDef{pixels}),
      pixels_(pixels),
      fonts_(std::make_unique<platform::FontCache>(link().assets())),
      canvas_(fonts_.get(), &link()) {}

DrawingPlatform::~DrawingPlatform() = default;

void DrawingPlatform::present(const engine::DrawList& frame) {
    if (canvas_.draw(frame, pixels_)) ++drawn_;
}

}  // namespace bench

double bench::softwareFrameMs(const engine::DrawList& frame, engine::Size pixels,
                              const std::string& assetsDir, const platform::DrawOptions& options,
                              int frames) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(pixels.width),
                                                          static_cast<int>(pixels.height), 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    double ms = 0.0;
    if (renderer != nullptr) {
        platform::BackendLink link;
        link.attach({nullptr, assetsDir});
        platform::FontCache fonts(link.assets());
        platform::Drawer drawer(renderer, &fonts, &link, options);
        drawer.draw(frame, pixels);  // pictures and labels loaded before the clock starts
        SDL_RenderFlush(renderer);
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            drawer.draw(frame, pixels);
            SDL_RenderFlush(renderer);
        }
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                 .count() /
             frames;
        // A frame with a turned picture that was never kept measured something else.
        if (options.ownTurns && drawer.turnedCopies() == 0) ms = -1.0;
    }
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (surface != nullptr) SDL_FreeSurface(surface);
    return ms;
}
