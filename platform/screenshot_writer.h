// What draws a frame into a PNG file for a backend with no drawing of its own (headless). A
// build with SDL hands the headless backend SDL's software renderer through the game's one
// drawing path (platform/sdl/software_canvas.h); a build without SDL hands it none, and its
// screenshots fail with one line saying so.
#pragma once

#include <string>

#include "engine/platform.h"

namespace platform {

class BackendLink;

class ScreenshotWriter {
public:
    virtual ~ScreenshotWriter() = default;
    // Draws `frame` at `pixels` and writes it to `pngPath`; asset names are found and failures
    // logged through `link` (the backend's, alive as long as this writer is used). False when
    // the file is not written.
    virtual bool write(const engine::DrawList& frame, engine::Size pixels,
                       const std::string& pngPath, const BackendLink& link) = 0;
};

}  // namespace platform
