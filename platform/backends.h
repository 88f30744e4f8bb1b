// The platform backends: one table of every backend built in (name, whether it can open,
// factory), and the factories of the two desktop ones. The program picks one row at start-up and
// hands the backend to the engine, which owns it from then on. Each backend owns the Persistence
// that keeps saved data: plain files with an atomic replace (platform/posix/posix_persistence.h)
// unless another is given (a browser wraps that one to sync after each replace).
//
// - headless: no window, no audio device; frames run back to back and are drawn only for
//   screenshots, with SDL's software renderer at the given pixel size.
// - sdl: a resizable portrait window, paced to 60 frames a second, with sound through SDL_mixer.
//   Creation fails (null and a one-line reason) when no window can be opened.
// - template: platform/template/, the starting point of a new backend; never opens.
//
// A new platform is one backend folder and one row below (and an entry point where it does not
// start from app/main.cpp, as a browser does).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/design.h"
#include "engine/platform.h"

namespace platform {

// What every backend of the table is created from.
struct BackendDef {
    // Screen or window size in pixels; 0 x 0 (the default): the backend's own (headless
    // 750 x 1334, a window fitted to the display).
    engine::Size pixels{0, 0};
    // Window title, where there is a window.
    std::string title = "tiltorbit";
    // PNG file of the window's icon, where there is a window; empty (the default): the
    // desktop's own icon.
    std::string iconFile{};
};

// One row of the backend table.
struct Backend {
    // "headless", "sdl", "template".
    const char* name;
    // Whether a person plays on it: then a run lasts until the application ends, saved data goes
    // to the platform's own place and host messages are logged. Otherwise a run lasts a fixed
    // number of frames and saved data stays in memory unless asked for.
    bool interactive;
    // Whether this build can run it here at all (cheap; opening may still fail, with a reason).
    bool (*canOpen)();
    // A new backend; null, with a one-line reason in `error`, when it cannot open after all.
    std::unique_ptr<engine::Platform> (*create)(const BackendDef& def, std::string& error);
};

// Every backend built in, in the order they are tried.
const std::vector<Backend>& backends();

// A backend opened from the table, and its row.
struct OpenedBackend {
    // The backend; null when none opened.
    std::unique_ptr<engine::Platform> platform;
    // Its row of the table (what kind it is); null when none opened.
    const Backend* row = nullptr;
};

// Opens the first backend of the table that is `interactive` (or not), can open, and opens.
// When none does, the platform is null and `error` holds the last reason (or says that no
// backend of that kind is built in).
OpenedBackend openBackend(bool interactive, const BackendDef& def, std::string& error);

// How to create the headless backend.
struct HeadlessDef {
    // Screen size in pixels; default engine::kDesignScreen, 750 x 1334 (one pixel per design
    // unit).
    engine::Size pixels = engine::kDesignScreen;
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
    // PNG file of the window's icon; empty (the default): the desktop's own icon. A file that
    // cannot be read is logged once and the window opens without it.
    std::string iconFile{};
};

// Null, with a one-line reason in `error`, when no window can be opened (no display).
// `persistence` null: POSIX files.
std::unique_ptr<engine::Platform> createSdlPlatform(
    const WindowDef& def, std::string& error,
    std::unique_ptr<engine::Persistence> persistence = nullptr);

}  // namespace platform
