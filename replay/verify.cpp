#include "replay/verify.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/game_app.h"
#include "engine/engine.h"
#include "game/game.h"
#include "game/rules_version.h"
#include "platform/headless/headless_platform.h"
#include "platform/posix/paths.h"
#include "runner/options.h"
#include "runner/outputs.h"
#include "runner/run.h"
#include "runner/script.h"

namespace replay {

namespace {

Verdict refused(std::string reason, long frames = 0) {
    Verdict v;
    v.reason = runner::oneLine(reason);
    v.frames = frames;
    return v;
}

// The asset folder of this build's binaries: beside the program, else the build's own.
std::string defaultAssets() {
    std::string dir = platform::defaultAssetsDir();
#ifdef TILT_REPLAY_ASSETS_DIR
    if (dir.empty()) dir = TILT_REPLAY_ASSETS_DIR;
#endif
    return dir;
}

// What the header must say before anything plays; returns why not, empty if all is there.
std::string checkHeader(const runner::Script& script, const VerifyLimits& limits) {
    const runner::ReplayHeader& h = script.header();
    if (!h.rules) return "not a replay: it has no \"#replay rules\" line";
    if (*h.rules != kRulesVersion) {
        return "recorded under rules version " + std::to_string(*h.rules) +
               "; this server plays rules version " + std::to_string(kRulesVersion);
    }
    if (!h.seed || !h.pixels || !h.frames) {
        return "the replay's header lacks its seed, its pixels or its frames";
    }
    if (*h.frames > limits.maxFrames) {
        return "the replay runs " + std::to_string(*h.frames) + " frames; at most " +
               std::to_string(limits.maxFrames) + " are taken";
    }
    if (!script.events().empty() && script.events().back().frame >= *h.frames) {
        return "edited: an event at frame " + std::to_string(script.events().back().frame) +
               " lies beyond the replay's end (" + std::to_string(*h.frames) + " frames)";
    }
    for (const runner::ScriptEvent& ev : script.events()) {
        if (ev.kind == runner::ScriptEvent::Kind::Dump ||
            ev.kind == runner::ScriptEvent::Kind::Screenshot) {
            return "line " + std::to_string(ev.line) + ": a replay writes no files";
        }
    }
    return "";
}

// What the run reached: whether a game is in play, and the last lost game's mode and score.
struct Reached {
    bool playing = false;
    int mode = -1;
    int score = 0;
};

}  // namespace

Verdict verify(const std::string& replayText, const VerifyLimits& limits) {
    return verify(replayText, limits, defaultAssets());
}

Verdict verify(const std::string& replayText, const VerifyLimits& limits,
               const std::string& assetsDir) {
    if (replayText.size() > limits.maxBytes) {
        return refused("the replay is " + std::to_string(replayText.size()) + " bytes; at most " +
                       std::to_string(limits.maxBytes) + " are taken");
    }
    runner::Script script;
    std::string error;
    if (!script.parse(replayText, "replay", error)) return refused(error);
    if (std::string wrong = checkHeader(script, limits); !wrong.empty()) return refused(wrong);
    const runner::ReplayHeader& h = script.header();

    // This verification's own game state, from zero, as at a launch.
    game::Game game;
    platform::HeadlessDef screen;
    screen.pixels = *h.pixels;
    engine::EngineDef def;
    def.seed = *h.seed;
    def.assetsDir = assetsDir;
    if (h.store) def.initialRecords = *h.store;
    engine::Engine engine(std::make_unique<platform::HeadlessPlatform>(screen), def);
    engine.log().setQuiet(true);
    Reached reached;
    game.addListener([&reached](const game::GameEvent& event) {
        if (std::holds_alternative<game::GameStarted>(event)) reached.playing = true;
        if (const auto* lost = std::get_if<game::GameLost>(&event)) {
            reached.playing = false;
            reached.mode = lost->mode;
            reached.score = lost->score;
        }
    });
    const std::unique_ptr<GameApp> app = nativeStartupHook(engine, game);
    if (!engine.launch(app.get())) return refused("the game could not start");
    if (h.size && (engine.director().visibleSize().width != h.size->width ||
                   engine.director().visibleSize().height != h.size->height)) {
        return refused("edited: its pixels do not give the screen it says");
    }

    runner::RunPlan plan;
    plan.frames = static_cast<int>(*h.frames);
    plan.sources.push_back(&script);
    runner::Runner run(engine, plan);
    while (run.step()) {
    }
    const long frames = runner::framesRun(engine);
    if (reached.playing) {
        return refused("cut short: the replay ends during a game, before it is lost", frames);
    }
    if (reached.mode < 0) {
        return refused("the replay ends without a lost game", frames);
    }
    if (h.game && (h.game->mode != reached.mode || h.game->score != reached.score)) {
        return refused("edited: it says mode " + std::to_string(h.game->mode) + " score " +
                           std::to_string(h.game->score) + ", it plays to mode " +
                           std::to_string(reached.mode) + " score " + std::to_string(reached.score),
                       frames);
    }
    Verdict v;
    v.accepted = true;
    v.mode = reached.mode;
    v.score = reached.score;
    v.frames = frames;
    return v;
}

}  // namespace replay
