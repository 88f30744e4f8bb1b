#include "platform/web/web_platform.h"

#include <emscripten.h>

#include <cstdint>

#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/web/idb_persistence.h"
#include "platform/web/page_input.h"

namespace platform {

namespace {

// Counts the page's visibility changes (hidden or shown) since the page started.
// clang-format off
EM_JS(int, tilt_visibility_changes, (), {
    if (Module.tiltVisibility === undefined) {
        // The listener is added on the first call only, so reading the count in the constructor
        // also starts the counting; later calls just return the running total.
        Module.tiltVisibility = 0;
        document.addEventListener('visibilitychange', function() { Module.tiltVisibility++; });
    }
    return Module.tiltVisibility;
});
// clang-format on

// The call-back clock, in microseconds.
std::uint64_t nowMicros() {
    // emscripten_get_now gives milliseconds with a fraction, so 16.5 becomes 16500, in the same
    // unit as the tick rate the pacer is built with.
    return static_cast<std::uint64_t>(emscripten_get_now() * 1000.0);
}

constexpr std::uint64_t kMicrosPerSecond = 1000000;

class WebPlatform : public WebBackend {
public:
    WebPlatform(std::unique_ptr<SdlPlatform> sdl, PageInput* pageInput)
        : sdl_(std::move(sdl)),
          pageInput_(pageInput),
          pacer_(std::make_unique<FramePacer>(kMicrosPerSecond)),
          visibility_(tilt_visibility_changes()) {}

    bool openRenderer(std::string& error) override { return sdl_->openRenderer(error); }
    void openAudio() override { sdl_->openAudio(); }
    void attach(const engine::PlatformLink& link) override { sdl_->attach(link); }
    const char* name() const override { return "web"; }
    engine::Size screenPixels() const override { return sdl_->screenPixels(); }
    void pollInput(std::vector<engine::InputEvent>& out, const engine::Size& visible) override {
        sdl_->pollInput(out, visible);
        if (pageInput_ != nullptr) pageInput_->takeInto(out);
    }
    bool drawsEveryFrame() const override { return true; }
    void present(const engine::DrawList& frame) override { sdl_->present(frame); }
    bool screenshot(const engine::DrawList& frame, const std::string& pngPath) override {
        return sdl_->screenshot(frame, pngPath);
    }
    int waitForFrames() override {
        const int seen = tilt_visibility_changes();
        // Compares counts, not the current state: a page hidden and shown again between two calls
        // moves the count from 4 to 6, though it is visible both times.
        if (seen != visibility_) {
            // Back from hidden: the time away is not game time.
            visibility_ = seen;
            // The replacement must happen before framesDue is asked, because the old pacer has
            // seen times from before the change and the new one has seen none.
            pacer_ = std::make_unique<FramePacer>(kMicrosPerSecond);
        }
        return pacer_->framesDue(nowMicros());
    }

    // The assets are the page's preloaded files (emscripten's file system), below the folder
    // the engine names ("/assets"); the SDL backend serves them from there.
    bool hasAsset(const std::string& name) const override { return sdl_->hasAsset(name); }
    bool readAsset(const std::string& name, std::string& bytes) override {
        return sdl_->readAsset(name, bytes);
    }
    bool imageSize(const std::string& name, engine::Size& out) override {
        return sdl_->imageSize(name, out);
    }
    bool measureText(const std::string& font, float fontSize, const std::string& text,
                     engine::TextMetrics& out) override {
        return sdl_->measureText(font, fontSize, text, out);
    }

    bool loadSound(const std::string& name) override { return sdl_->loadSound(name); }
    void playSound(const std::string& name, bool loop, float pitch, float pan,
                   float gain) override {
        sdl_->playSound(name, loop, pitch, pan, gain);
    }
    void pauseSounds() override { sdl_->pauseSounds(); }
    void resumeSounds() override { sdl_->resumeSounds(); }
    engine::Persistence& persistence() override { return sdl_->persistence(); }

private:
    std::unique_ptr<SdlPlatform> sdl_;
    PageInput* pageInput_;
    std::unique_ptr<FramePacer> pacer_;
    // The count at the last check, which waitForFrames compares with the current one.
    int visibility_;
};

}  // namespace

std::unique_ptr<WebBackend> createWebPlatform(const WebDef& def, std::string& error) {
    WindowDef window;
    window.title = def.title;
    window.inSteps = true;
    window.watching = def.watching;
    std::unique_ptr<SdlPlatform> sdl =
        SdlPlatform::create(window, error, std::make_unique<IdbPersistence>());
    if (!sdl) return nullptr;
    return std::make_unique<WebPlatform>(std::move(sdl), def.pageInput);
}

}  // namespace platform
