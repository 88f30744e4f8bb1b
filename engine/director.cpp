/*
 * Maps the screen onto design units and holds the stack of scenes. A push traces the scene's name,
 * adds an index to the permanent history and puts the scene on top of the live ones, so it runs
 * from that moment. The scenes between bottom and top stay alive until a release, which during a
 * tick is put off to the tick's end. Ending the application only sets a flag and traces it; the
 * scenes themselves go later, when the engine is destroyed.
 */
#include "engine/director.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <mutex>

#include "engine/frame_clock.h"
#include "engine/misuse.h"
#include "engine/platform.h"
#include "engine/scene_graph/scene.h"
#include "engine/services/log.h"
#include "engine/services/trace.h"

namespace engine {

namespace {
// Asked for by every application's launch; engines on other threads may launch at once.
std::mutex g_glAttrsLock;
// One copy for the whole process, not one per view, read and written only under the lock above.
// Readers get a copy, so nothing refers to it once the lock is released.
GLContextAttrs g_glAttrs;
}  // namespace

View::View(std::string name) : name_(std::move(name)) {}

std::unique_ptr<View> View::create(const std::string& name) {
    return std::make_unique<View>(name);
}

void View::setGLContextAttrs(const GLContextAttrs& attrs) {
    const std::lock_guard<std::mutex> hold(g_glAttrsLock);
    g_glAttrs = attrs;
}

GLContextAttrs View::glContextAttrs() {
    const std::lock_guard<std::mutex> hold(g_glAttrsLock);
    return g_glAttrs;
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    design_ = {width, height};
    policy_ = policy;
}

void View::setFrameSize(Size pixels) {
    frame_ = pixels;
}

// Pixels per design unit: a screen 2001 pixels high showing 1334 units gives 1.5. Without a height
// it answers 1, so a caller may divide by it.
float View::scale() const {
    if (design_.height <= 0.0f || frame_.height <= 0.0f) return 1.0f;
    return frame_.height / design_.height;
}

// A screen of 1536 x 2048 with a design height of 1334 gives 1000.5 units, so 1001 x 1334. Without
// a height there are no proportions to follow and the design size stands in.
Size View::visibleSize() const {
    if (design_.height <= 0.0f || frame_.height <= 0.0f) return design_;
    // Fixed height: the width follows the screen's proportions, rounded up to a whole unit.
    return {fixedHeightWidth(frame_, design_.height), design_.height};
}

Vec2 View::visibleOrigin() const {
    return {0.0f, 0.0f};
}

Director::Director(const Engine& engine, const Platform& platform, Log& log, Trace& trace,
                   const FrameClock& clock)
    : engine_(engine), platform_(platform), log_(log), trace_(trace), clock_(clock) {}
Director::~Director() = default;

void Director::setOpenGLView(std::unique_ptr<View> view) {
    view_ = std::move(view);
    // A new view starts with the default screen size, so it takes the real one here. A null view
    // is accepted; the sizes then fall back to the design size.
    if (view_) view_->setFrameSize(platform_.screenPixels());
}

void Director::setAnimationInterval(float seconds) {
    interval_ = seconds;
    // The tolerance lets 1/60 computed in another precision pass without a log line. The value is
    // kept either way, so animationInterval() reports what was asked for, not the step in use.
    if (std::fabs(seconds - kFrameSeconds) > 1e-6f) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "animation interval %g s ignored: the engine always steps 1/60 s",
                      static_cast<double>(seconds));
        log_.write(text);
    }
}

Size Director::visibleSize() const {
    return view_ ? view_->visibleSize() : Size{kDesignWidth, kDesignHeight};
}

Vec2 Director::visibleOrigin() const {
    return view_ ? view_->visibleOrigin() : Vec2{0.0f, 0.0f};
}

void Director::runWithScene(std::unique_ptr<Scene> scene) {
    // The history never shrinks, so this holds even after scenes have been released.
    if (!history_.empty()) {
        misuse(
            "Director::runWithScene called twice; use pushScene for every scene after the first");
    }
    pushScene(std::move(scene));
}

void Director::pushScene(std::unique_ptr<Scene> scene) {
    if (!scene) {
        misuse("Director::pushScene got no scene; create one first");
    }
    if (!scene->madeWith(engine_)) {
        misuse(
            "Director::pushScene: the scene was created with another engine; create it with this "
            "director's engine");
    }
    const std::string& name = scene->name();
    trace_.push(name);
    auto known = std::find(names_.begin(), names_.end(), name);
    if (known == names_.end()) known = names_.insert(names_.end(), name);
    // Pushing scenes named A, B, A leaves names_ as {A, B} and history_ as {0, 1, 0}. Two bytes
    // are enough for 65536 different names.
    history_.push_back(static_cast<std::uint16_t>(known - names_.begin()));
    // The covered scene stays in live_, because the push may come from one of its own call-backs.
    live_.push_back(std::move(scene));
}

Scene* Director::runningScene() const {
    return live_.empty() ? nullptr : live_.back().get();
}

bool Director::isRunning(const Scene* scene) const {
    // After end() this is false for every scene, although runningScene() still returns the top
    // one.
    return !ended_ && scene != nullptr && !live_.empty() && live_.back().get() == scene;
}

std::vector<std::string> Director::stackNames() const {
    std::vector<std::string> names;
    names.reserve(history_.size());
    for (std::uint16_t id : history_) names.push_back(names_[id]);
    return names;
}

int Director::liveScenes() const {
    return static_cast<int>(live_.size());
}

void Director::releaseCoveredScenes() {
    // Never while a call-back of a scene may run: the engine calls this again at the end of
    // the tick.
    if (clock_.inTick()) return;
    releaseNow();
}

void Director::releaseNow() {
    // With fewer than three scenes nothing lies between bottom and top. With {A, B, C, D}, B and C
    // are moved out and {A, D} remains.
    if (live_.size() < 3) return;
    // Moved out first, so the stack never points at a scene being destroyed.
    std::vector<std::unique_ptr<Scene>> gone(std::make_move_iterator(live_.begin() + 1),
                                             std::make_move_iterator(live_.end() - 1));
    live_.erase(live_.begin() + 1, live_.end() - 1);
    gone.clear();
}

void Director::end() {
    // A second call must not trace another "exit".
    if (ended_) return;
    ended_ = true;
    trace_.record("exit");
}

void Director::destroyScenes() {
    // Top first: covered scenes may be referred to by nothing, the bottom one by everything.
    while (!live_.empty()) {
        // Taken off the stack before it is destroyed, so code run by its destructor never finds it
        // there.
        std::unique_ptr<Scene> gone = std::move(live_.back());
        live_.pop_back();
        gone.reset();
    }
}

}  // namespace engine
