#include "app/startup.h"

#include <chrono>
#include <utility>

#include "app/game_app.h"
#include "game/text_styles.h"
#include "game/universal.h"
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

}  // namespace

GameRun::~GameRun() = default;

Startup startUp(const runner::Options& options, StartupDef def) {
    Universal::reset();
    std::unique_ptr<GameRun> run(new GameRun());

    // Everything that can refuse the options, before a backend exists.
    std::string error;
    if (!options.script.empty() && !run->script_.load(options.script, error)) {
        return failed(StartupFailure::Refused, error);
    }
    if (!def.screenshots) {
        const std::string none =
            "screenshot: this build draws no screenshots: it was built without SDL";
        if (!options.screenshot.empty()) return failed(StartupFailure::Refused, "--" + none);
        for (const runner::ScriptEvent& ev : run->script_.events()) {
            if (ev.kind == runner::ScriptEvent::Kind::Screenshot) {
                return failed(StartupFailure::Refused,
                              options.script + ":" + std::to_string(ev.line) + ": " + none);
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
    if (!backend && def.openBackend) backend = def.openBackend(error);
    if (!backend) return failed(StartupFailure::NoBackend, error);

    engine::EngineDef engineDef;
    engineDef.seed = options.seed ? *options.seed : seedFromClock();
    // Where a person plays, the store defaults to the platform's place for saved data; headless
    // it lives in memory unless --store names a file.
    std::string noStoreReason;
    if (options.store) {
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
    if (def.engineMade) def.engineMade(engine);

    Startup out;
    if (!engine.launch(nativeStartupHook(engine))) {
        out.run = std::move(run);
        out.failure = StartupFailure::NotLaunched;
        return out;
    }

    runner::RunPlan plan;
    if (def.frames) {
        plan.frames = *def.frames;
    } else if (options.frames) {
        plan.frames = *options.frames;
    } else {
        plan.frames = def.interactive ? -1 : runner::kDefaultHeadlessFrames;
    }
    if (!options.script.empty()) {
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
