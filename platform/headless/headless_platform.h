// The headless backend: no window, no audio device, no SDL. Frames run back to back and are
// drawn only for screenshots, by the ScreenshotWriter it is given (SDL's software renderer in a
// build with SDL; none without, and a screenshot then fails with one line saying so). Input
// comes only from what the runner injects; assets are the files below the engine's asset folder;
// sounds are accepted when their asset exists and play silently (the engine traces each play).
//
// It reads what the engine must know of assets by itself, the same in every build: a picture's
// size from its PNG header (platform/headless/png_size.h), text extents from the asset folder's
// text-metrics table (platform/headless/text_metrics.h), equal to SDL_ttf's, so a game run
// headless gives the same dumps and traces with or without SDL.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/platform.h"
#include "platform/backend_defs.h"
#include "platform/backend_link.h"
#include "platform/headless/text_metrics.h"
#include "platform/screenshot_writer.h"

namespace platform {

class HeadlessPlatform : public engine::Platform {
public:
    // `persistence` null: POSIX files. `screenshots` null: screenshot() writes nothing.
    explicit HeadlessPlatform(const HeadlessDef& def,
                              std::unique_ptr<engine::Persistence> persistence = nullptr,
                              std::unique_ptr<ScreenshotWriter> screenshots = nullptr);

    const char* name() const override { return "headless"; }
    engine::Size screenPixels() const override { return def_.pixels; }
    void pollInput(std::vector<engine::InputEvent>&, const engine::Size&) override {}
    bool drawsEveryFrame() const override { return false; }
    void present(const engine::DrawList&) override {}
    bool screenshot(const engine::DrawList& frame, const std::string& pngPath) override;
    int waitForFrames() override { return 1; }

    bool hasAsset(const std::string& name) const override { return link_.assets().has(name); }
    bool readAsset(const std::string& name, std::string& bytes) override {
        return link_.assets().read(name, bytes);
    }
    bool imageSize(const std::string& name, engine::Size& out) override;
    bool measureText(const std::string& font, float fontSize, const std::string& text,
                     engine::TextMetrics& out) override;

    bool loadSound(const std::string& name) override { return link_.assets().has(name); }
    void playSound(const std::string&, bool, float, float, float) override {}
    void pauseSounds() override {}
    void resumeSounds() override {}

    engine::Persistence& persistence() override { return *persistence_; }
    void attach(const engine::PlatformLink& link) override { link_.attach(link); }

protected:
    // The engine's log and asset folder, for drawing that a subclass adds.
    const BackendLink& link() const { return link_; }

private:
    // The table the def gives, else the asset folder's, read on first use; null when it cannot
    // be read (logged once per folder).
    const TextMetricsTable* metrics();

    HeadlessDef def_;
    BackendLink link_;  // serves the assets from the engine's folder
    // Picture sizes by asset folder and name; a failed read is stored as 0 x 0.
    std::map<std::pair<std::string, std::string>, engine::Size> images_;
    std::map<std::string, std::unique_ptr<TextMetricsTable>> metrics_;  // by folder; null: none
    std::set<std::pair<std::string, int>> unlisted_;  // font sizes not in the table, logged
    std::unique_ptr<ScreenshotWriter> screenshots_;
    std::unique_ptr<engine::Persistence> persistence_;
};

}  // namespace platform
