// A picture in memory drawn by SDL's software renderer through the one drawing path; makes the
// PNG screenshots of both backends. Needs no video subsystem.
//
// Invariants: the surface, its renderer and the Drawer with its textures live and die together
// (Drawer first); they are made again only when the pixel size changes.
#pragma once

#include <memory>
#include <string>

#include "engine/platform.h"
#include "platform/screenshot_writer.h"
#include "platform/sdl/sdl_assets.h"
#include "platform/sdl/sdl_draw.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace platform {

class BackendLink;
class FontCache;

class SoftwareCanvas {
public:
    // `fonts` and `link` not owned; `link` and `options` as for Drawer (null link: assets below
    // the working folder).
    explicit SoftwareCanvas(FontCache* fonts, const BackendLink* link = nullptr,
                            const DrawOptions& options = {});
    ~SoftwareCanvas();
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    // Draws `frame` at `pixels` into the picture; false when no picture of that size can be made.
    bool draw(const engine::DrawList& frame, engine::Size pixels);
    // Draws `frame` at `pixels` and writes it to `pngPath`; false on failure (the caller logs it).
    bool writePng(const engine::DrawList& frame, engine::Size pixels, const std::string& pngPath);

private:
    bool resize(int width, int height);
    void release();

    FontCache* fonts_;
    const BackendLink* link_;
    DrawOptions options_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Drawer> drawer_;
};

// Screenshots for the headless backend: a SoftwareCanvas with its own fonts, made at the first
// picture with the backend's link.
class SoftwareScreenshots : public ScreenshotWriter {
public:
    bool write(const engine::DrawList& frame, engine::Size pixels, const std::string& pngPath,
               const BackendLink& link) override;

private:
    // Made with the first link: SDL_image and SDL_ttf started, the fonts of its asset folder.
    std::unique_ptr<AssetReader> assets_;
    std::unique_ptr<SoftwareCanvas> canvas_;  // after assets_, whose fonts it draws with
    const BackendLink* link_ = nullptr;
};

}  // namespace platform
