// The director keeps the stack of scenes, the render view and the frame loop's on/off switch.
//
// Invariants:
// - Only the top scene runs. pushScene() covers the running scene at once: from that moment it
//   gets no input, update, timer, action step or physics step. Nothing pops.
// - Covered scenes other than the bottom one can never show again; the frame loop releases them
//   at the end of the frame in which they were covered (releaseCoveredScenes), so memory does not
//   grow with the number of games. The bottom scene stays for the run.
// - end() ends the application: the rest of the frame is skipped and the loop stops.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/design.h"
#include "engine/types.h"

namespace engine {

class Engine;
class FrameClock;
class Log;
class Platform;
class Trace;
class Scene;

// Attributes of the GL surface, in this order.
struct GLContextAttrs {
    std::int32_t redBits = 8;
    std::int32_t greenBits = 8;
    std::int32_t blueBits = 8;
    std::int32_t alphaBits = 8;
    std::int32_t depthBits = 24;
    std::int32_t stencilBits = 8;
};

// How the design resolution maps onto the screen. FixedHeight: the visible area is always the
// design height; its width follows the screen's proportions, rounded up to a whole unit; origin (0,
// 0).
enum class ResolutionPolicy { FixedHeight };

// The render view: a name and the mapping from screen pixels to design units.
class View {
public:
    explicit View(std::string name);
    static std::unique_ptr<View> create(const std::string& name);
    // The surface attributes the platform should use; kept for the platform to read.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs glContextAttrs();

    const std::string& name() const { return name_; }
    // Design resolution in design units and the policy that fits it to the screen.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // Screen size in pixels (the platform's drawable size). Changing it recomputes the mapping.
    void setFrameSize(Size pixels);
    Size frameSize() const { return frame_; }
    Size designSize() const { return design_; }
    // Visible size and origin in design units, from the policy.
    Size visibleSize() const;
    Vec2 visibleOrigin() const;
    // Design units per pixel is 1 / scale().
    float scale() const;

private:
    std::string name_;
    Size frame_ = kDesignScreen;
    Size design_{kDesignWidth, kDesignHeight};
    ResolutionPolicy policy_ = ResolutionPolicy::FixedHeight;
};

class Director {
public:
    // Part of `engine`: it reads the screen's pixel size from `platform`, writes to `log` and
    // `trace`, asks `clock` whether a tick runs, and takes only scenes made with `engine`. None
    // owned; all outlive the director.
    Director(const Engine& engine, const Platform& platform, Log& log, Trace& trace,
             const FrameClock& clock);
    ~Director();

    // The render view, or null when none has been installed.
    View* openGLView() const { return view_.get(); }
    void setOpenGLView(std::unique_ptr<View> view);

    // Whether the frame-statistics overlay is drawn. Default false.
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool displayStats() const { return displayStats_; }
    // The frame interval the game asks for, seconds. The engine always steps 1/60 s; other
    // values are logged and ignored.
    void setAnimationInterval(float seconds);
    float animationInterval() const { return interval_; }

    // Visible size and origin in design units (from the view; the design size at (0, 0) without
    // one).
    Size visibleSize() const;
    Vec2 visibleOrigin() const;

    // Runs `scene` as the first scene. Must be called once, before any push.
    void runWithScene(std::unique_ptr<Scene> scene);
    // Puts `scene` on top of the stack and runs it; the covered scene pauses at once. Both take
    // only scenes created with this director's engine.
    void pushScene(std::unique_ptr<Scene> scene);
    // The scene that runs now, or null before the first one.
    Scene* runningScene() const;
    // Whether `scene` is the running scene (and the application has not ended).
    bool isRunning(const Scene* scene) const;
    // Names of the scenes on the stack, bottom first, released ones included.
    std::vector<std::string> stackNames() const;
    // Scenes alive now (the bottom one, the running one, and covered ones not yet released).
    int liveScenes() const;

    // Releases covered scenes that can never show again (all but the bottom and the top).
    // During a tick this waits for the tick's end, so no scene goes while its call-backs run.
    void releaseCoveredScenes();

    // Stops and restarts the frame loop (the app going to the background and coming back).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // Ends the application: the trace gets "exit", the rest of the frame is skipped and the
    // program exits 0.
    void end();
    bool hasEnded() const { return ended_; }

    // Internal: destroys every scene (the engine does so when it goes, while it still exists).
    void destroyScenes();

private:
    friend class Engine;
    // Releases covered scenes now; the engine calls it at the end of each tick.
    void releaseNow();

    const Engine& engine_;
    const Platform& platform_;
    Log& log_;
    Trace& trace_;
    const FrameClock& clock_;
    std::unique_ptr<View> view_;
    // The scenes alive: the bottom one, covered ones not yet released, the running one (last).
    std::vector<std::unique_ptr<Scene>> live_;
    // Every scene pushed, bottom first, as an index into names_: two bytes a scene, so the
    // history of a long session costs next to nothing.
    std::vector<std::uint16_t> history_;
    std::vector<std::string> names_;
    bool displayStats_ = false;
    float interval_ = kFrameSeconds;
    bool animating_ = true;
    bool ended_ = false;
};

}  // namespace engine
