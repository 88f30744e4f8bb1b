/*
 * Measures how the game runs in a real SDL window by putting a timing wrapper between the game
 * loop and the window backend. The wrapper passes platform calls through and, around waiting and
 * presenting, records work times and dropped frames in the WindowRun that runWindow returns.
 * runWindow opens the window, plays a warm-up, switches counting on and then takes the wall clock
 * over the counted frames. A tapper, when given, feeds touches into the same loop.
 */
#include "bench/window_run.h"

#include <chrono>
#include <memory>

#include "bench/game_loop.h"
#include "platform/sdl/sdl_platform.h"
#include "player/screen.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The window backend, watched: what each wait hands out and how long each frame's work took.
class WindowProbe : public engine::Platform {
public:
    WindowProbe(std::unique_ptr<engine::Platform> inner, WindowRun& run)
        : inner_(std::move(inner)), run_(run) {}

    void attach(const engine::PlatformLink& link) override { inner_->attach(link); }
    const char* name() const override { return inner_->name(); }
    engine::Size screenPixels() const override { return inner_->screenPixels(); }
    void pollInput(std::vector<engine::InputEvent>& out, const engine::Size& visible) override {
        inner_->pollInput(out, visible);
    }
    bool drawsEveryFrame() const override { return inner_->drawsEveryFrame(); }
    // Work is measured from since_, set by the last wait or present. Moving since_ on to now means
    // that a second present without a wait in between is charged only for its own time.
    void present(const engine::DrawList& frame) override {
        const bool turning = watch_.turning(frame);
        inner_->present(frame);
        const Clock::time_point now = Clock::now();
        run_.work.add(msBetween(since_, now), turning);
        since_ = now;
        lastTurning_ = turning;
    }
    bool screenshot(const engine::DrawList& frame, const std::string& pngPath) override {
        return inner_->screenshot(frame, pngPath);
    }
    int waitForFrames() override {
        const int due = inner_->waitForFrames();
        // The clock restarts after the wait, so time spent idling for the display is not counted
        // as work.
        since_ = Clock::now();
        // With due = 3, two display frames are added; with due = 1, none. lastTurning_ still
        // describes the frame presented before this wait, so the loss is charged to that one.
        if (counting_ && due > 1) {
            run_.dropped += due - 1;
            if (lastTurning_) run_.droppedInTurns += due - 1;
        }
        return due;
    }
    bool hasAsset(const std::string& name) const override { return inner_->hasAsset(name); }
    bool readAsset(const std::string& name, std::string& bytes) override {
        return inner_->readAsset(name, bytes);
    }
    bool imageSize(const std::string& name, engine::Size& out) override {
        return inner_->imageSize(name, out);
    }
    bool measureText(const std::string& font, float fontSize, const std::string& text,
                     engine::TextMetrics& out) override {
        return inner_->measureText(font, fontSize, text, out);
    }
    bool loadSound(const std::string& name) override { return inner_->loadSound(name); }
    void playSound(const std::string& name, bool loop, float pitch, float pan,
                   float gain) override {
        inner_->playSound(name, loop, pitch, pan, gain);
    }
    void pauseSounds() override { inner_->pauseSounds(); }
    void resumeSounds() override { inner_->resumeSounds(); }
    engine::Persistence& persistence() override { return inner_->persistence(); }
    void hostMessage(const std::string& json, const engine::Store& saved) override {
        inner_->hostMessage(json, saved);
    }

    // From now on frames count (start-up and the first frames are left out).
    void startCounting() {
        counting_ = true;
        // present() also records during the warm-up, so those times are dropped here. The drop
        // counts need no reset, because waitForFrames() leaves them alone until counting_ is set.
        run_.work = FrameTimes{};
    }

private:
    std::unique_ptr<engine::Platform> inner_;
    // Refers to runWindow's local result, which is declared before the game and so outlives this
    // probe.
    WindowRun& run_;
    TurnWatch watch_;
    Clock::time_point since_ = Clock::now();
    bool lastTurning_ = false;
    bool counting_ = false;
};

}  // namespace

void FastTapper::collect(engine::Engine& engine, int frame, std::vector<engine::InputEvent>& out) {
    // every_ is a divisor and must not be 0; with 5, frames 0, 5 and 10 get through.
    if (frame % every_ != 0) return;
    player::Screen screen;
    player::look(engine, screen);
    if (screen.kind != player::ScreenKind::Play) return;
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::TouchDown;
    e.position = {screen.visibleSize.width / 4, screen.visibleSize.height / 2};
    out.push_back(e);
    // Down and up go out in the same frame at the same point, so nothing is held over to a later
    // frame.
    e.type = engine::InputEvent::Type::TouchUp;
    out.push_back(e);
}

WindowRun runWindow(engine::Size pixels, int frames, engine::InputSource* tapper) {
    WindowRun run;
    platform::WindowDef def;
    def.title = "tiltorbit bench";
    def.pixels = pixels;
    std::unique_ptr<engine::Platform> window = platform::createSdlPlatform(def, run.error);
    if (!window) return run;
    auto probe = std::make_unique<WindowProbe>(std::move(window), run);
    // Taken before the move below empties the unique_ptr; it is usable only as long as the game
    // keeps the probe.
    WindowProbe* watched = probe.get();
    GameLoop game(1, silentPlayer(0), std::move(probe), tapper);
    // Past the title into play, then the counted frames at the display's pace.
    while (game.frames() < 120) game.frame();
    watched->startCounting();
    const int first = game.frames();
    const Clock::time_point t0 = Clock::now();
    while (game.frames() - first < frames) game.frame();
    run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // Counted rather than copied from `frames`, so the rate stays right if the last call runs past
    // the target.
    run.frames = game.frames() - first;
    return run;
}

}  // namespace bench
