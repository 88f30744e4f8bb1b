#include "platform/backends.h"

#include "platform/template/template_platform.h"

namespace platform {

namespace {

bool always() {
    return true;
}

std::unique_ptr<engine::Platform> openHeadless(const BackendDef& def, std::string&) {
    HeadlessDef headless;
    if (def.pixels.width > 0 && def.pixels.height > 0) headless.pixels = def.pixels;
    return createHeadlessPlatform(headless);
}

std::unique_ptr<engine::Platform> openWindow(const BackendDef& def, std::string& error) {
    WindowDef window;
    window.title = def.title;
    window.pixels = def.pixels;
    window.iconFile = def.iconFile;
    return createSdlPlatform(window, error);
}

// The table. Rows of one kind are tried in this order.
const std::vector<Backend> kBackends = {
    {"sdl", /*interactive=*/true, always, openWindow},
    {"headless", /*interactive=*/false, always, openHeadless},
    {"template", /*interactive=*/true, templateCanOpen, createTemplatePlatform},
};

}  // namespace

const std::vector<Backend>& backends() {
    return kBackends;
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

}  // namespace platform
