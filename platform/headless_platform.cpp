/*
 * A platform with no window, input, sound or assets, for running the engine without a display.
 * Requests for files, text sizes, sounds and screenshots answer false, and drawing and input calls
 * do nothing. Only the screen size comes from outside, through the HeadlessDef that
 * createHeadlessPlatform() hands over.
 */
#include "platform/backends.h"

namespace platform {
namespace {
class Headless : public engine::Platform {
public:
    explicit Headless(const HeadlessDef& def) : def_(def) {}
    const char* name() const override { return "headless"; }
    engine::Size screenPixels() const override { return def_.pixels; }
    void pollInput(std::vector<engine::InputEvent>&, const engine::Size&) override {}
    bool drawsEveryFrame() const override { return false; }
    void present(const engine::DrawList&) override {}
    bool screenshot(const engine::DrawList&, const std::string&) override { return false; }
    // Returns at once with one frame and never sleeps, so nothing here paces the caller's loop.
    int waitForFrames() override { return 1; }
    bool fileExists(const std::string&) const override { return false; }
    bool imageSize(const std::string&, engine::Size&) override { return false; }
    bool measureText(const std::string&, float, const std::string&, engine::TextMetrics&) override {
        return false;
    }
    bool loadSound(const std::string&) override { return false; }
    void playSound(const std::string&, bool, float, float, float) override {}
    void pauseSounds() override {}
    void resumeSounds() override {}

private:
    // A copy, so the caller's definition may go away after creation.
    HeadlessDef def_;
};
}  // namespace

std::unique_ptr<engine::Platform> createHeadlessPlatform(const HeadlessDef& def) {
    return std::make_unique<Headless>(def);
}
}  // namespace platform
