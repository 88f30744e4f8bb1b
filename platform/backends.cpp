#include "platform/backends.h"

// The backends this build has: each TILT_HAVE_* comes from platform/CMakeLists.txt, one per
// backend folder built. This file is the only place that asks.
#include "platform/headless/headless_platform.h"
#if TILT_HAVE_SDL
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/software_canvas.h"
#endif
#if TILT_HAVE_TEMPLATE
#include "platform/template/template_platform.h"
#endif

namespace platform {

namespace {

// Whether the headless backend draws screenshots: with SDL's software renderer, in a build
// with SDL.
constexpr bool kHeadlessScreenshots = TILT_HAVE_SDL;

bool always() {
    return true;
}

std::unique_ptr<engine::Platform> openHeadless(const BackendDef& def, std::string&) {
    HeadlessDef headless;
    if (def.pixels.width > 0 && def.pixels.height > 0) headless.pixels = def.pixels;
    return createHeadlessPlatform(headless);
}

#if TILT_HAVE_SDL
std::unique_ptr<engine::Platform> openWindow(const BackendDef& def, std::string& error) {
    WindowDef window;
    window.title = def.title;
    window.pixels = def.pixels;
    window.iconFile = def.iconFile;
    window.globalTop = def.globalTop;
    window.dailyTop = def.dailyTop;
    window.scoreStatus = def.scoreStatus;
    window.watch = def.watch;
    window.watchFailure = def.watchFailure;
    window.framePixels = def.framePixels;
    window.watching = def.watching;
    window.keptWindow = def.keptWindow;
    return createSdlPlatform(window, error);
}
#endif

// The table. Rows of one kind are tried in this order.
const std::vector<Backend> kBackends = {
#if TILT_HAVE_SDL
    {"sdl", /*interactive=*/true, always, /*screenshots=*/true, openWindow},
#endif
    {"headless", /*interactive=*/false, always, kHeadlessScreenshots, openHeadless},
#if TILT_HAVE_TEMPLATE
    {"template", /*interactive=*/true, templateCanOpen, /*screenshots=*/false,
     createTemplatePlatform},
#endif
};

}  // namespace

const std::vector<Backend>& backends() {
    return kBackends;
}

const Backend* firstBackend(bool interactive) {
    for (const Backend& row : kBackends) {
        if (row.interactive == interactive && row.canOpen()) return &row;
    }
    return nullptr;
}

OpenedBackend openBackend(bool interactive, const BackendDef& def, std::string& error) {
    error = interactive ? "no backend with a window in this build"
                        : "no headless backend in this build";
    for (const Backend& row : kBackends) {
        if (row.interactive != interactive || !row.canOpen()) continue;
        std::string why;
        if (auto platform = row.create(def, why)) return {std::move(platform), &row};
        error = why;
    }
    return {};
}

std::unique_ptr<engine::Platform> createHeadlessPlatform(
    const HeadlessDef& def, std::unique_ptr<engine::Persistence> persistence) {
#if TILT_HAVE_SDL
    return std::make_unique<HeadlessPlatform>(def, std::move(persistence),
                                              std::make_unique<SoftwareScreenshots>());
#else
    return std::make_unique<HeadlessPlatform>(def, std::move(persistence));
#endif
}

}  // namespace platform
