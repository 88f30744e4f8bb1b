#include "app/startup.h"

#include <chrono>
#include <utility>

#include "app/game_app.h"
#include "app/game_trace.h"
#include "app/lost_games.h"
#include "game/rules_version.h"
#include "game/text_styles.h"
#include "runner/autoplay_factory.h"

namespace app {

namespace {

// A seed for a run without --seed: the clock's ticks, folded to 32 bits.
std::uint32_t seedFromClock() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    const auto t = static_cast<unsigned long long>(ticks);
    return static_cast<std::uint32_t>(t ^ (t >> 32));
}

Startup failed(StartupFailure failure, std::string error) {
    Startup out;
    out.failure = failure;
    out.error = std::move(error);
    return out;
}

// Loads the replay `options.replay` into `script` and puts its seed and screen into `run`;
// returns what is wrong, empty if nothing.
std::string loadReplay(const runner::Options& options, runner::Script& script,
                       runner::Options& run) {
    const std::string& file = options.replay;
    if (!options.script.empty() || options.autoplay) {
        return "--replay: a replay holds its own inputs; give it without --script and --autoplay";
    }
    if (options.store) {
        return "--replay: a replay starts from the saved records it holds; give it without "
               "--store";
    }
    std::string error;
    if (!script.load(file, error)) return error;
    const runner::ReplayHeader& h = script.header();
    if (!h.rules) return file + ": not a replay (no \"#replay rules\" line)";
    if (*h.rules != kRulesVersion) {
        return file + ": recorded under rules version " + std::to_string(*h.rules) +
               "; this game plays rules version " + std::to_string(kRulesVersion);
    }
    if (!h.seed || !h.pixels) return file + ": the replay's header lacks its seed or its pixels";
    run.seed = *h.seed;
    run.size =
        runner::PixelSize{static_cast<int>(h.pixels->width), static_cast<int>(h.pixels->height)};
    return "";
}

// The frames a run lasts: the start-up's own limit, else --frames, else a replay's own length,
// else 600 headless and until the application ends where a person plays.
int frameLimit(const runner::Options& options, const StartupDef& def,
               const runner::Script& script) {
    if (def.frames) return *def.frames;
    if (options.frames) return *options.frames;
    if (!options.replay.empty()) {
        if (script.header().frames) return static_cast<int>(*script.header().frames);
        return script.events().empty() ? 0 : script.events().back().frame + 1;
    }
    return def.interactive ? -1 : runner::kDefaultHeadlessFrames;
}

// While a replay plays, the platform's own input only ends it: a key's release or the window
// closing becomes the end of the run; everything else the player does is dropped.
void onlyTheWayOut(std::vector<engine::InputEvent>& events) {
    using Type = engine::InputEvent::Type;
    bool out = false;
    for (const engine::InputEvent& ev : events) {
        out = out || ev.type == Type::Quit || ev.type == Type::KeyUp;
    }
    events.clear();
    if (out) {
        engine::InputEvent quit;
        quit.type = Type::Quit;
        events.push_back(quit);
    }
}

}  // namespace

GameRun::~GameRun() = default;

std::string GameRun::recording() const {
    return recorder_ ? recorder_->text(runner::framesRun(*engine_)) : std::string();
}

std::string GameRun::lastLostGame() const {
    return lost_ ? lost_->lastLost() : std::string();
}

Startup startUp(const runner::Options& options, StartupDef def) {
    Startup made = makeEngine(options, def);
    if (made.failure != StartupFailure::None) return made;
    return launchRun(std::move(made.run), def);
}

Startup makeEngine(const runner::Options& given, StartupDef& def) {
    std::unique_ptr<GameRun> run(new GameRun());
    run->game_ = std::make_unique<game::Game>();

    // Everything that can refuse the options, before a backend exists.
    std::string error;
    runner::Options options = given;
    if (!options.replay.empty()) {
        error = loadReplay(given, run->script_, options);
        if (!error.empty()) return failed(StartupFailure::Refused, error);
    } else if (!options.script.empty() && !run->script_.load(options.script, error)) {
        return failed(StartupFailure::Refused, error);
    }
    const std::string scriptName = options.replay.empty() ? options.script : options.replay;
    if (!def.screenshots) {
        const std::string none =
            "screenshot: this build draws no screenshots: it was built without SDL";
        if (!options.screenshot.empty()) return failed(StartupFailure::Refused, "--" + none);
        for (const runner::ScriptEvent& ev : run->script_.events()) {
            if (ev.kind == runner::ScriptEvent::Kind::Screenshot) {
                return failed(StartupFailure::Refused,
                              scriptName + ":" + std::to_string(ev.line) + ": " + none);
            }
        }
    }
    if (options.autoplay) {
        run->player_ = runner::createAutoplayPlayer(options.autoplayMode);
        if (!run->player_) {
            return failed(StartupFailure::Refused,
                          "--autoplay: the built-in player is not available in this build");
        }
    }
    if (!run->outputs_.open(options, error)) return failed(StartupFailure::Refused, error);

    std::unique_ptr<engine::Platform> backend = std::move(def.backend);
    if (!backend && def.openBackendFor) {
        backend = def.openBackendFor(options, error);
    } else if (!backend && def.openBackend) {
        backend = def.openBackend(error);
    }
    if (!backend) return failed(StartupFailure::NoBackend, error);

    engine::EngineDef engineDef;
    engineDef.seed = options.seed ? *options.seed : seedFromClock();
    // Where a person plays, the store defaults to the platform's place for saved data; headless
    // it lives in memory unless --store names a file.
    std::string noStoreReason;
    if (!options.replay.empty()) {
        if (run->script_.header().store) engineDef.initialRecords = *run->script_.header().store;
    } else if (options.store) {
        engineDef.storeFile = *options.store;
    } else if (def.interactive) {
        engineDef.storeFile = backend->persistence().defaultStorePath(noStoreReason);
    }
    engineDef.assetsDir = options.assets.empty() ? def.assetsDir : options.assets;
    engineDef.symbols = options.symbols;
    // The note that a setting changed, in the game's own font and words.
    engineDef.notice.font = game::kNoteText.font;
    engineDef.notice.fontSize = game::kNoteText.size;
    engineDef.notice.soundOff = game::kSoundOffNote;
    engineDef.notice.soundOn = game::kSoundOnNote;
    engineDef.notice.symbolsOn = game::kSymbolsOnNote;
    engineDef.notice.symbolsOff = game::kSymbolsOffNote;
    run->engine_ = std::make_unique<engine::Engine>(std::move(backend), engineDef);
    engine::Engine& engine = *run->engine_;
    if (def.quietLog) engine.log().setQuiet(true);
    run->outputs_.attach(engine, def.logHost);
    if (!noStoreReason.empty()) {
        engine.log().write("store: " + noStoreReason + "; best scores are kept for this run only");
    }
    traceGameEvents(*run->game_, engine.trace());
    if (def.engineMade) def.engineMade(engine, *run->game_);
    if (!options.replay.empty()) engine.setPlatformInputFilter(onlyTheWayOut);
    // What a replay starts from: the records as read, before the game writes any.
    run->record_.rules = kRulesVersion;
    run->record_.seed = engineDef.seed;
    run->record_.store = engine.store().values();
    run->options_ = std::move(options);
    Startup out;
    out.run = std::move(run);
    return out;
}

Startup launchRun(std::unique_ptr<GameRun> run, const StartupDef& def) {
    engine::Engine& engine = *run->engine_;
    const runner::Options& options = run->options_;
    const std::string scriptName = options.replay.empty() ? options.script : options.replay;
    runner::RecordDef& record = run->record_;
    Startup out;
    run->app_ = nativeStartupHook(engine, *run->game_);
    if (!engine.launch(run->app_.get())) {
        out.run = std::move(run);
        out.failure = StartupFailure::NotLaunched;
        return out;
    }
    record.pixels = engine.platform().screenPixels();
    record.size = engine.director().visibleSize();
    run->recorder_ = std::make_unique<runner::Recorder>(record);
    runner::Recorder* recorder = run->recorder_.get();
    engine.setInputObserver([recorder](int frame, const std::vector<engine::InputEvent>& events) {
        recorder->add(frame, events);
    });
    run->outputs_.setRecorder(recorder);
    // Watching a replay keeps no best game of the player's.
    const bool keepBest = def.keepBestReplays && options.replay.empty();
    run->lost_ =
        std::make_unique<LostGames>(engine, *run->game_, *recorder,
                                    keepBest ? dataFolderOf(engine.store().path()) : std::string());

    runner::RunPlan plan;
    plan.frames = frameLimit(options, def, run->script_);
    if (!scriptName.empty()) {
        plan.sources.push_back(&run->script_);
        plan.script = &run->script_;
    }
    if (run->player_) plan.sources.push_back(run->player_.get());
    plan.sources.insert(plan.sources.end(), def.sources.begin(), def.sources.end());
    plan.dumpFile = options.dump;
    plan.screenshotFile = options.screenshot;
    plan.outputs = &run->outputs_;
    run->runner_ = std::make_unique<runner::Runner>(engine, std::move(plan));
    out.run = std::move(run);
    return out;
}

}  // namespace app
