// The platform each run of the replay viewer is given: a view of the viewer's one display (the
// window, the page's canvas, or headless), which outlives every run. The display's own caches
// (decoded sounds, pictures, fonts, the text-metrics table) are so kept from one run to the next,
// while each run has an engine and a game state of its own.
//
// Invariants:
// - The viewer, not the engine, decides when a frame is shown and how many frames run:
//   waitForFrames() answers the frames the viewer granted and forgets them; the engine is told
//   that nothing is drawn every frame, so it never presents, and pollInput() gives it nothing
//   (the viewer reads the display's input itself).
// - While the viewer seeks, nothing is heard: sounds are not played.
// - Everything else (assets, screenshots, saved data, host messages, attach) is the display's.
#pragma once

#include <string>
#include <vector>

#include "engine/platform.h"

namespace app {

class ViewerScreen : public engine::Platform {
public:
    // Shows through `display` (not owned; it outlives this).
    explicit ViewerScreen(engine::Platform& display) : display_(display) {}

    // The frames the next waitForFrames() answers.
    void grant(int frames) { granted_ = frames; }
    // Whether sounds are played (off while seeking).
    void setHeard(bool heard) { heard_ = heard; }

    void attach(const engine::PlatformLink& link) override { display_.attach(link); }
    const char* name() const override { return display_.name(); }
    engine::Size screenPixels() const override { return display_.screenPixels(); }
    void pollInput(std::vector<engine::InputEvent>&, const engine::Size&) override {}
    bool drawsEveryFrame() const override { return false; }
    void present(const engine::DrawList&) override {}
    bool screenshot(const engine::DrawList& frame, const std::string& pngPath) override {
        return display_.screenshot(frame, pngPath);
    }
    int waitForFrames() override {
        const int due = granted_;
        granted_ = 0;
        return due;
    }
    bool hasAsset(const std::string& name) const override { return display_.hasAsset(name); }
    bool readAsset(const std::string& name, std::string& bytes) override {
        return display_.readAsset(name, bytes);
    }
    bool imageSize(const std::string& name, engine::Size& out) override {
        return display_.imageSize(name, out);
    }
    bool measureText(const std::string& font, float fontSize, const std::string& text,
                     engine::TextMetrics& out) override {
        return display_.measureText(font, fontSize, text, out);
    }
    bool loadSound(const std::string& name) override { return display_.loadSound(name); }
    void playSound(const std::string& name, bool loop, float pitch, float pan,
                   float gain) override {
        if (heard_) display_.playSound(name, loop, pitch, pan, gain);
    }
    void pauseSounds() override { display_.pauseSounds(); }
    void resumeSounds() override { display_.resumeSounds(); }
    engine::Persistence& persistence() override { return display_.persistence(); }
    void hostMessage(const std::string& json, const engine::Store& saved) override {
        display_.hostMessage(json, saved);
    }

private:
    engine::Platform& display_;
    int granted_ = 0;
    bool heard_ = true;
};

}  // namespace app
