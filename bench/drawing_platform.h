// The headless backend, but drawing every frame with SDL's software renderer into a picture in
// memory through the game's one drawing path (what a window would draw, minus the display), its
// pictures and fonts read by name from the engine's asset folder as the backend reads them.
#pragma once

#include <memory>
#include <string>

#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_draw.h"
#include "platform/sdl/software_canvas.h"

namespace platform {
class FontCache;
}  // namespace platform

namespace bench {

class DrawingPlatform : public platform::HeadlessPlatform {
public:
    explicit DrawingPlatform(engine::Size pixels);
    ~DrawingPlatform() override;

    bool drawsEveryFrame() const override { return true; }
    void present(const engine::DrawList& frame) override;
    // Frames drawn so far.
    int drawn() const { return drawn_; }

private:
    engine::Size pixels_;
    std::unique_ptr<platform::FontCache> fonts_;
    platform::SoftwareCanvas canvas_;
    int drawn_ = 0;
};

// Milliseconds per frame of drawing `frame` `frames` times at `pixels` with SDL's software
// renderer through the game's drawing path, drawn with `options`, its pictures read below
// `assetsDir`. -1 when the options keep turned pictures and none was drawn from one (the frame
// has no turned picture, or its pictures could not be read).
double softwareFrameMs(const engine::DrawList& frame, engine::Size pixels,
                       const std::string& assetsDir, const platform::DrawOptions& options,
                       int frames);

}  // namespace bench
