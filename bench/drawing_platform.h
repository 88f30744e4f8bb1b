// The headless backend, but drawing every frame with SDL's software renderer into a picture in
// memory through the game's one drawing path (what a window would draw, minus the display), its
// pictures and fonts read by name from the engine's asset folder as the backend reads them,
// timing each draw.
#pragma once

#include <memory>

#include "bench/frame_times.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_draw.h"
#include "platform/sdl/software_canvas.h"

namespace platform {
class FontCache;
}  // namespace platform

namespace bench {

class DrawingPlatform : public platform::HeadlessPlatform {
public:
    // Draws at `pixels` with `options` (the defaults: as the game draws).
    explicit DrawingPlatform(engine::Size pixels, const platform::DrawOptions& options = {});
    ~DrawingPlatform() override;

    bool drawsEveryFrame() const override { return true; }
    void present(const engine::DrawList& frame) override;
    // Each draw so far, milliseconds, turning or resting.
    const FrameTimes& draws() const { return draws_; }
    // Forgets the draws so far (those of the warm-up).
    void clearDraws() { draws_ = FrameTimes{}; }

private:
    engine::Size pixels_;
    std::unique_ptr<platform::FontCache> fonts_;
    platform::SoftwareCanvas canvas_;
    TurnWatch watch_;
    FrameTimes draws_;
};

}  // namespace bench
