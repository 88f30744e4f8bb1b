// The headless backend: no window, no audio device, no video subsystem. Frames run back to back
// and are drawn only for screenshots (the software renderer at the configured pixel size).
// Input comes only from what the runner injects; assets are the files below the engine's asset
// folder; sounds are accepted when their asset exists and play silently (the engine traces each
// play).
#pragma once

#include <memory>

#include "engine/platform.h"
#include "platform/backend_link.h"
#include "platform/backends.h"
#include "platform/sdl/sdl_assets.h"
#include "platform/sdl/software_canvas.h"

namespace platform {

class HeadlessPlatform : public engine::Platform {
public:
    // `persistence` null: POSIX files.
    explicit HeadlessPlatform(const HeadlessDef& def,
                              std::unique_ptr<engine::Persistence> persistence = nullptr);

    const char* name() const override { return "headless"; }
    engine::Size screenPixels() const override { return def_.pixels; }
    void pollInput(std::vector<engine::InputEvent>&, const engine::Size&) override {}
    bool drawsEveryFrame() const override { return false; }
    void present(const engine::DrawList&) override {}
    bool screenshot(const engine::DrawList& frame, const std::string& pngPath) override;
    int waitForFrames() override { return 1; }

    bool hasAsset(const std::string& name) const override { return assets_.has(name); }
    bool readAsset(const std::string& name, std::string& bytes) override {
        return assets_.read(name, bytes);
    }
    bool imageSize(const std::string& name, engine::Size& out) override;
    bool measureText(const std::string& font, float fontSize, const std::string& text,
                     engine::TextMetrics& out) override;

    bool loadSound(const std::string& name) override { return assets_.has(name); }
    void playSound(const std::string&, bool, float, float, float) override {}
    void pauseSounds() override {}
    void resumeSounds() override {}

    engine::Persistence& persistence() override { return *persistence_; }
    void attach(const engine::PlatformLink& link) override { link_.attach(link); }

protected:
    // The engine's log and asset folder, for drawing that a subclass adds.
    const BackendLink& link() const { return link_; }

private:
    HeadlessDef def_;
    BackendLink link_;  // before the reader and the canvas, which read its folder
    AssetReader assets_;
    SoftwareCanvas canvas_;
    std::unique_ptr<engine::Persistence> persistence_;
};

}  // namespace platform
