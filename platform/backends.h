// Factories of the two platform backends. The program picks one at start-up and hands it to the
// engine, which owns it from then on. Each backend owns the Persistence that keeps saved data:
// plain files with an atomic replace (platform/posix_persistence.h) unless another is given (a
// browser wraps that one to sync after each replace).
//
// - Headless: no window, no audio device; frames run back to back and are drawn only for
//   screenshots, with SDL's software renderer at the given pixel size.
// - SDL: a resizable portrait window, paced to 60 frames a second, with sound through SDL_mixer.
//   Creation fails (null and a one-line reason) when no window can be opened.
#pragma once

#include <memory>
#include <string>

#include "engine/platform.h"

namespace platform {

// How to create the headless backend.
struct HeadlessDef {
    // Screen size in pixels; default 750 x 1334 (one pixel per design unit).
    engine::Size pixels{750, 1334};
};

// Never null. `persistence` null: POSIX files.
std::unique_ptr<engine::Platform> createHeadlessPlatform(
    const HeadlessDef& def, std::unique_ptr<engine::Persistence> persistence = nullptr);

// How to create the windowed backend.
struct WindowDef {
    // Window title.
    std::string title = "tiltorbit";
    // Window size in pixels; 0 x 0 (the default) fits a portrait window to the display.
    engine::Size pixels{0, 0};
};

// Null, with a one-line reason in `error`, when no window can be opened (no display).
// `persistence` null: POSIX files.
std::unique_ptr<engine::Platform> createSdlPlatform(
    const WindowDef& def, std::string& error,
    std::unique_ptr<engine::Persistence> persistence = nullptr);

}  // namespace platform
