#include "app/viewer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

namespace app {

namespace {

// The speeds in quarters of a frame a display frame: 0.25x is 1, 4x is 16.
int quartersOf(double speed) {
    return static_cast<int>(std::lround(speed * 4.0));
}

constexpr int kSpeedCount =
    static_cast<int>(sizeof(runner::kReplaySpeeds) / sizeof(runner::kReplaySpeeds[0]));

}  // namespace

ViewerStartup openViewer(const runner::Options& options, ViewerDef def) {
    std::unique_ptr<Viewer> viewer(new Viewer());
    viewer->options_ = options;
    viewer->def_ = std::move(def);
    ViewerStartup out;
    Startup made = viewer->makeRun();
    if (made.failure != StartupFailure::None) {
        out.failure = made.failure;
        out.error = std::move(made.error);
        return out;
    }
    viewer->run_ = std::move(made.run);
    // Kept as the first run read it: every later run plays the same text, whatever becomes of
    // the file. The first run read the file itself, so a refusal names it as --replay's do.
    {
        std::ifstream in(options.replay, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (in.is_open() && !in.bad() && !text.fail()) viewer->replayText_ = text.str();
    }
    viewer->frames_ = std::max(0, viewer->run_->runner().frameLimit());
    for (int i = 0; i < kSpeedCount; ++i) {
        if (runner::kReplaySpeeds[i] == options.speed) viewer->speed_ = i;
    }
    if (options.seek) viewer->seek(std::lround(*options.seek * 60.0));
    if (viewer->def_.stopAtSeek && options.seek) viewer->over_ = true;
    viewer->show();
    out.viewer = std::move(viewer);
    return out;
}

Viewer::~Viewer() {
    run_.reset();  // before the display it shows through
}

Startup Viewer::makeRun() {
    StartupDef def = def_.startup();
    if (replayText_) def.replayText = replayText_;
    std::unique_ptr<engine::Platform> given = std::move(def.backend);
    auto openFor = std::move(def.openBackendFor);
    auto open = std::move(def.openBackend);
    def.openBackend = nullptr;
    // The first run opens the display as the caller's start-up would; every run, the first too,
    // gets a screen of it.
    def.openBackendFor = [this, &given, &openFor, &open](
                             const runner::Options& run,
                             std::string& error) -> std::unique_ptr<engine::Platform> {
        if (!display_) {
            if (given) {
                display_ = std::move(given);
            } else if (openFor) {
                display_ = openFor(run, error);
            } else if (open) {
                display_ = open(error);
            }
            if (!display_) return nullptr;
        }
        auto screen = std::make_unique<ViewerScreen>(*display_);
        screen_ = screen.get();
        return screen;
    };
    ++runsMade_;
    return startUp(options_, std::move(def));
}

long Viewer::frame() const {
    return run_->runner().frame();
}

bool Viewer::atEnd() const {
    return run_->runner().over();
}

void Viewer::advance(long n) {
    runner::Runner& runner = run_->runner();
    while (n > 0 && !runner.over()) {
        const int chunk = static_cast<int>(std::min<long>(n, INT_MAX));
        const int before = runner.frame();
        screen_->grant(chunk);
        runner.step();
        n -= runner.frame() - before;
        if (runner.frame() == before) break;
    }
}

void Viewer::seek(long target) {
    target = std::clamp(target, 0L, frames_);
    if (target < frame()) {
        // A fresh run from the start: the run left goes first, so the display is its alone.
        run_.reset();
        screen_ = nullptr;
        Startup made = makeRun();
        if (made.failure != StartupFailure::None) {
            // The same text started before; only a failing machine gets here.
            run_.reset();
            over_ = true;
            return;
        }
        run_ = std::move(made.run);
    }
    screen_->setHeard(false);
    advance(target - frame());
    screen_->setHeard(true);
    owedQuarters_ = 0;
}

void Viewer::apply(const platform::ViewerRequest& request) {
    using Kind = platform::ViewerRequest::Kind;
    std::string what;
    switch (request.kind) {
        case Kind::PlayPause:
            paused_ = !paused_;
            what = paused_ ? "pause" : "play";
            break;
        case Kind::Jump:
            seek(frame() + request.frames);
            what = request.frames < 0 ? "back" : "on";
            break;
        case Kind::Step:
            paused_ = true;
            seek(frame() + request.frames);
            what = request.frames < 0 ? "a frame back" : "a frame on";
            break;
        case Kind::SeekTo:
            seek(request.frames);
            what = "go to";
            break;
        case Kind::Slower:
            speed_ = std::max(0, speed_ - 1);
            what = "slower";
            break;
        case Kind::Faster:
            speed_ = std::min(kSpeedCount - 1, speed_ + 1);
            what = "faster";
            break;
    }
    if (!run_) return;
    // What became of each request, in the run's log: where the watch stands.
    std::ostringstream line;
    line << "viewer: " << what << ": frame " << frame() << " of " << frames_ << " ("
         << platform::clockOf(frame()) << "), " << (paused_ ? "paused" : "playing") << " at "
         << speed() << "x";
    run_->engine().log().write(line.str());
}

bool Viewer::step() {
    if (over_ || !run_) return false;
    const int due = display_->waitForFrames();
    input_.clear();
    display_->pollInput(input_, run_->engine().director().visibleSize());
    for (const engine::InputEvent& ev : input_) {
        if (ev.type == engine::InputEvent::Type::Quit) closed_ = true;
        if (ev.type == engine::InputEvent::Type::Quit ||
            ev.type == engine::InputEvent::Type::KeyUp) {
            stopped_ = true;
            over_ = true;
        }
    }
    if (over_) return false;
    if (def_.controls != nullptr) {
        for (const platform::ViewerRequest& r : def_.controls->take()) {
            apply(r);
            if (over_) return false;
        }
    }
    if (!paused_ && due > 0) {
        // Playing on from the end ends the watch, as playing to it does.
        if (atEnd()) {
            over_ = true;
            return false;
        }
        owedQuarters_ += static_cast<long>(due) * quartersOf(speed());
        const long frames = owedQuarters_ / 4;
        owedQuarters_ %= 4;
        advance(frames);
    }
    show();
    return true;
}

void Viewer::show() {
    if (!run_) return;
    if (def_.controls != nullptr) {
        platform::ViewerBar bar;
        bar.frame = frame();
        bar.frames = frames_;
        bar.paused = paused_;
        bar.speed = static_cast<float>(speed());
        def_.controls->show(bar);
    }
    engine::Engine& engine = run_->engine();
    if (display_->drawsEveryFrame() && !engine.ended()) display_->present(engine.buildDrawList());
}

std::string Viewer::replayClaim() const {
    if (!run_ || (frame() < frames_ && !run_->engine().ended())) return "";
    return run_->replayClaim();
}

int Viewer::finish() {
    return run_ ? run_->runner().finish() : 1;
}

}  // namespace app
