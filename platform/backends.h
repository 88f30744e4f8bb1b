// The platform backends: one table of the backends this build has (name, whether a person plays
// on it, whether it can open, whether it draws screenshots, factory), and the headless factory.
// The program picks one row at start-up and hands the backend to the engine, which owns it from
// then on. Each backend owns the Persistence that keeps saved data: plain files with an atomic
// replace (platform/posix/posix_persistence.h) unless another is given (a browser wraps that one
// to sync after each replace).
//
// Each backend is a folder and a CMake target of its own; the table lists only those the build
// chose (platform/CMakeLists.txt), so a build without SDL links no SDL at all:
// - headless (always): no window, no audio device; frames run back to back; asset knowledge read
//   by itself; screenshots with SDL's software renderer when the build has SDL, else none.
// - sdl (TILT_SDL): a resizable portrait window, paced to 60 frames a second, with sound through
//   SDL_mixer. Creation fails (null and a one-line reason) when no window can be opened.
// - template (TILT_TEMPLATE_BACKEND): platform/template/, the starting point of a new backend;
//   never opens.
//
// A new platform is one backend folder, its target and option, and one row in backends.cpp (and
// an entry point where it does not start from app/main.cpp, as a browser does).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "platform/backend_defs.h"

namespace platform {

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
    // Whether its screenshot() writes pictures in this build (false: --screenshot and a script's
    // screenshot commands are refused before the run).
    bool screenshots;
    // A new backend; null, with a one-line reason in `error`, when it cannot open after all.
    std::unique_ptr<engine::Platform> (*create)(const BackendDef& def, std::string& error);
};

// Every backend this build has, in the order they are tried.
const std::vector<Backend>& backends();

// A backend opened from the table, and its row.
struct OpenedBackend {
    // The backend; null when none opened.
    std::unique_ptr<engine::Platform> platform;
    // Its row of the table (what kind it is); null when none opened.
    const Backend* row = nullptr;
};

// The row openBackend(interactive, ...) tries first: the first of that kind that can open; null
// when none can.
const Backend* firstBackend(bool interactive);

// Opens the first backend of the table that is `interactive` (or not), can open, and opens.
// When none does, the platform is null and `error` holds the last reason (or says that no
// backend of that kind is built in).
OpenedBackend openBackend(bool interactive, const BackendDef& def, std::string& error);

// The headless backend with the screenshots this build can draw (SDL's software renderer, or
// none in a build without SDL). Never null. `persistence` null: POSIX files.
std::unique_ptr<engine::Platform> createHeadlessPlatform(
    const HeadlessDef& def, std::unique_ptr<engine::Persistence> persistence = nullptr);

}  // namespace platform
