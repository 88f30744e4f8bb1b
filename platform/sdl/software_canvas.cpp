/*
 * Renders a draw list into a surface in memory and saves it as a PNG. writePng() goes through
 * draw(), which rounds the size and has resize() keep or rebuild the surface, renderer and Drawer.
 * SoftwareScreenshots holds one canvas between calls and replaces it when given another link.
 */
#include "platform/sdl/software_canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "platform/backend_link.h"
#include "platform/sdl/sdl_draw.h"

namespace platform {

SoftwareCanvas::SoftwareCanvas(FontCache* fonts, const BackendLink* link,
                               const DrawOptions& options)
    : fonts_(fonts), link_(link), options_(options) {}

SoftwareCanvas::~SoftwareCanvas() {
    release();
}

void SoftwareCanvas::release() {
    drawer_.reset();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    // Cleared so that the destructor, running after a failed resize(), does not free them again.
    renderer_ = nullptr;
    surface_ = nullptr;
}

bool SoftwareCanvas::resize(int width, int height) {
    if (surface_ != nullptr && surface_->w == width && surface_->h == height) return true;
    release();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_ != nullptr) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    // release() left renderer_ null, so this test catches a failed surface as well as a failed
    // renderer.
    if (renderer_ == nullptr) {
        release();
        return false;
    }
    drawer_ = std::make_unique<Drawer>(renderer_, fonts_, link_, options_);
    return true;
}

bool SoftwareCanvas::draw(const engine::DrawList& frame, engine::Size pixels) {
    // A width of 1079.6 becomes 1080; 0.4 becomes 0 and is refused.
    const int width = static_cast<int>(std::lround(pixels.width));
    const int height = static_cast<int>(std::lround(pixels.height));
    if (width <= 0 || height <= 0 || !resize(width, height)) return false;
    drawer_->draw(frame, {static_cast<float>(width), static_cast<float>(height)});
    // SDL may batch drawing commands; the PNG writer reads the surface directly, so they must have
    // run by then.
    SDL_RenderFlush(renderer_);
    return true;
}

bool SoftwareCanvas::writePng(const engine::DrawList& frame, engine::Size pixels,
                              const std::string& pngPath) {
    if (!draw(frame, pixels)) return false;
    SDL_RWops* file = SDL_RWFromFile(pngPath.c_str(), "wb");
    if (file == nullptr) return false;
    // The 0 leaves the file open, so the close below is the only one and its result can be
    // checked.
    const bool saved = IMG_SavePNG_RW(surface_, file, 0) == 0;
    // The last bytes leave the file's buffer when it is closed: a full disk shows only there.
    const bool closed = SDL_RWclose(file) == 0;
    return saved && closed;
}

bool SoftwareScreenshots::write(const engine::DrawList& frame, engine::Size pixels,
                                const std::string& pngPath, const BackendLink& link) {
    if (!canvas_ || link_ != &link) {
        // The canvas goes first because it points to the fonts of the reader replaced next.
        canvas_.reset();
        assets_ = std::make_unique<AssetReader>(link.assets());
        canvas_ = std::make_unique<SoftwareCanvas>(&assets_->fonts(), &link);
        link_ = &link;
    }
    return canvas_->writePng(frame, pixels, pngPath);
}

}  // namespace platform
