// The engine: owns the platform backend, the director and every service, and runs the frame loop.
//
// One frame is exactly 1/60 s of game time. Inside a frame, in this order:
//   (1) input events that arrived are dispatched (touches to the running scene's listeners,
//       key releases to the fixed-priority key listeners, menu keys to the running scene's
//       menus (or as the taps they stand for), lifecycle events to the application,
//       a mute request to the sound effects, a symbols request to the texture lookup);
//   (2) actions of the running scene advance (those started in (1) included);
//   (3) its per-frame updates run;
//   (4) its due one-shot timers fire;
//   (5) its physics world steps (contact listeners run inside);
//   (6) its dynamic bodies write their pose to their nodes (inside the step);
//   (7) the frame is drawn (every frame in a window, on request headless), the note over the
//       game (engine/services/notice.h) last.
// Each phase works on the scene that is running when the phase starts, and stops at once when
// that scene is covered. While the frame loop is stopped (the app in the background) a tick only
// dispatches input; no phase runs. Same seed and same input give the same frames.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/frame_clock.h"
#include "engine/key_listener.h"
#include "engine/physics/shape_cache.h"
#include "engine/platform.h"
#include "engine/scene_graph/node_context.h"
#include "engine/services/host_bridge.h"
#include "engine/services/log.h"
#include "engine/services/notice.h"
#include "engine/services/random.h"
#include "engine/services/sound.h"
#include "engine/services/store.h"
#include "engine/services/texture_cache.h"
#include "engine/services/trace.h"

namespace engine {

class Application;
class Scheduler;
class ActionManager;
class EventDispatcher;

// How to create an engine.
struct EngineDef {
    // Seed of the random source.
    std::uint32_t seed = 1;
    // The store's file; empty keeps the store in memory. It is read and written through the
    // platform's Persistence.
    std::string storeFile;
    // Folder of the asset files, handed to the platform (PlatformLink::assetsDir), which serves
    // the assets by name from below it. The engine itself opens no file.
    std::string assetsDir = "assets";
    // The records a store without a file starts with (StoreDef::initial); default none.
    std::map<std::string, int> initialRecords{};
    // How the store's keys merge with another process's writes of the same file
    // (StoreDef::merges); default none: the last writer of each key wins.
    std::map<std::string, StoreMerge> storeMerges{};
    // Draw the colour-blind symbols from the start (default off: the store's kSymbolsStoreKey
    // decides). Not saved; only a toggle (InputEvent::Type::ToggleSymbols) is.
    bool symbols = false;
    // The note that tells the player a setting changed (M, S, a page's control); default none
    // shown (no font).
    NoticeDef notice;
};

class Engine {
public:
    Engine(std::unique_ptr<Platform> platform, const EngineDef& def);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Platform& platform() { return *platform_; }
    Director& director() { return director_; }
    Store& store() { return *store_; }
    SoundEffects& sound() { return sound_; }
    TextureCache& textures() { return textures_; }
    ShapeCache& shapes() { return shapes_; }
    Random& random() { return random_; }
    Log& log() { return log_; }
    HostBridge& host() { return host_; }
    Trace& trace() { return trace_; }
    Scheduler& scheduler() { return *scheduler_; }
    ActionManager& actions() { return *actions_; }
    EventDispatcher& events() { return *events_; }

    // The colour-blind symbols: while on, pictures are drawn from the assets' kSymbolsFolder
    // where it has them (texture names in the scene stay the same). Not saved by this call.
    void setSymbols(bool on);
    bool symbols() const;

    // The player's own settings, as the M and S keys change them (InputEvent::Type::ToggleMute
    // and ToggleSymbols) and as a host page's controls may between frames: each turns its
    // setting over, saves it in the store (kMutedStoreKey, kSymbolsStoreKey), logs it and shows
    // the note that says it ("Sound off", "Symbols on", ...). sound().muted() and symbols() tell
    // how they stand.
    void toggleMute();
    void toggleSymbols();
    // The note over the game (engine/services/notice.h).
    const Notice& notice() const { return notice_; }

    // Registers a key listener for the rest of the run; returns its id.
    int addKeyListener(KeyListener listener);

    // Starts the application: asks it for the GL attributes, sizes the view to the platform's
    // screen and calls launched(). The application is not owned.
    bool launch(Application* app);

    // Runs one tick of the frame loop (see the top of this file) with the platform's input plus
    // `injected` events (a script, the built-in player), dispatched after the platform's.
    void tick(const std::vector<InputEvent>& injected = {});
    // Ticks run so far; also the frame number stamped on trace events (0 during start-up and the
    // first frame).
    int frame() const { return clock_.frame(); }
    // The frame a picture taken now shows: during a tick the frame being ticked (what the
    // window presents), between ticks the last frame ticked (what a screenshot or a dump after
    // the tick shows), -1 before the first tick. The note over the game counts by it.
    int pictureFrame() const;
    // Whether the application has ended (Director::end, or the window closed).
    bool ended() const { return director_.hasEnded(); }

    // Called in every tick that has input, with that tick's frame number and its events exactly
    // as they are dispatched (the platform's, then the injected ones), before any is dispatched:
    // what a replay records. Default none.
    using InputObserver = std::function<void(int frame, const std::vector<InputEvent>& events)>;
    void setInputObserver(InputObserver observer) { inputObserver_ = std::move(observer); }
    // Applied to the platform's events of each tick before the injected ones join them (a
    // replay played in a window keeps only the player's way out). Default none: all pass.
    using PlatformInputFilter = std::function<void(std::vector<InputEvent>& events)>;
    void setPlatformInputFilter(PlatformInputFilter filter) { platformFilter_ = std::move(filter); }

    // Runs `call` once, in the next tick's input phase before its first event is dispatched, as
    // if an input event had called it: what it schedules or starts counts from that frame, as a
    // tap's turn does (a recorded game begins so when it is replayed). A later call replaces an
    // earlier one that has not run yet.
    void atNextInput(std::function<void()> call) { atNextInput_ = std::move(call); }

    // The draw commands for the running scene as it is now.
    DrawList buildDrawList() const;

    // Internal: the frame count and where the tick stands (whether one runs, whether it is
    // dispatching its input: an action started then takes its first step in the same frame, so
    // that a tap's turn counts from the tap), as the tables and the nodes read them.
    const FrameClock& clock() const { return clock_; }
    // Internal: what the nodes created with this engine reach of it (see nodeContext(Engine&)).
    const NodeContext& nodeContext() const { return nodeContext_; }
    // The application given to launch(), or null.
    Application* application() const { return app_; }

    // What the dump shows under "universal" (engine/dump.h's setUniversalProvider); default
    // none.
    void setUniversalDump(std::function<nlohmann::json()> provider) {
        universalDump_ = std::move(provider);
    }
    const std::function<nlohmann::json()>& universalDump() const { return universalDump_; }

private:
    void dispatchInput(const std::vector<InputEvent>& events);
    // Offers a menu key to the running scene's menus, else makes it the tap it stands for.
    void menuKey(const InputEvent& ev);

    std::unique_ptr<Platform> platform_;
    EngineDef def_;
    Trace trace_;
    Log log_;
    Random random_;
    std::unique_ptr<Store> store_;
    HostBridge host_;
    SoundEffects sound_;
    TextureCache textures_;
    ShapeCache shapes_;
    Notice notice_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<EventDispatcher> events_;
    Director director_;
    FrameClock clock_;
    NodeContext nodeContext_;
    Application* app_ = nullptr;
    std::function<nlohmann::json()> universalDump_;
    std::vector<InputEvent> input_;  // reused every tick
    InputObserver inputObserver_;
    std::function<void()> atNextInput_;
    PlatformInputFilter platformFilter_;
};

}  // namespace engine
