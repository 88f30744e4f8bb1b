#include "replay/verify.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "app/startup.h"
#include "game/game.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/text_metrics.h"
#include "platform/posix/paths.h"
#include "runner/options.h"
#include "runner/outputs.h"
#include "runner/replay_rules.h"
#include "runner/run.h"
#include "runner/script.h"

namespace replay {

namespace {

// Mode and score keep their defaults, -1 and 0. Refusals made before playing leave `frames` at 0.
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

// What the run reached: whether a game is still being played, and the last lost game's mode,
// score and seed.
struct Reached {
    bool playing = false;
    bool ended = false;  // by the back key
    int mode = -1;
    int score = 0;
    std::uint32_t seed = 0;
    std::uint32_t playingSeed = 0;
    std::vector<long> pointFrames;  // of the game being played
};

// The presses of a replay's inputs: taps, touches beginning, and the keys that tap where no
// menu takes them.
std::vector<Verdict::Press> pressesOf(const runner::Script& script) {
    std::vector<Verdict::Press> out;
    for (const runner::ScriptEvent& ev : script.events()) {
        Verdict::Press p;
        p.frame = ev.frame;
        p.x = ev.x;
        p.y = ev.y;
        if (ev.kind == runner::ScriptEvent::Kind::Tap ||
            ev.kind == runner::ScriptEvent::Kind::Down ||
            (ev.kind == runner::ScriptEvent::Kind::Input &&
             ev.input == engine::InputEvent::Type::TouchDown)) {
            out.push_back(p);
        } else if (ev.kind == runner::ScriptEvent::Kind::Key &&
                   (ev.key == "enter" || ev.key == "space" || ev.key == "left" ||
                    ev.key == "right")) {
            p.pointer = false;
            out.push_back(p);
        }
    }
    return out;
}

Verdict play(const std::string& replayText, const VerifyLimits& limits,
             const std::string& assetsDir, const platform::TextMetricsTable* textMetrics);

}  // namespace

Verdict verify(const std::string& replayText, const VerifyLimits& limits) {
    return verify(replayText, limits, defaultAssets());
}

Verdict verify(const std::string& replayText, const VerifyLimits& limits,
               const std::string& assetsDir) {
    return play(replayText, limits, assetsDir, nullptr);
}

Verdict verify(const std::string& replayText, const VerifyLimits& limits,
               const VerifyAssets& assets) {
    return play(replayText, limits, assets.dir(), &assets.textMetrics());
}

VerifyAssets::VerifyAssets(const std::string& assetsDir)
    : dir_(assetsDir.empty() ? defaultAssets() : assetsDir) {
    const std::string file = dir_ + "/" + platform::TextMetricsTable::kFileName;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in.is_open() || text.fail()) {
        throw std::runtime_error("cannot read " + file +
                                 "; give the folder of the game's assets (--assets DIR)");
    }
    auto table = std::make_unique<platform::TextMetricsTable>();
    std::string error;
    if (!table->parse(text.str(), error)) throw std::runtime_error(file + ": " + error);
    textMetrics_ = std::move(table);
}

VerifyAssets::~VerifyAssets() = default;

namespace {

// One verification: `textMetrics` null reads the folder's table for this call alone.
Verdict play(const std::string& replayText, const VerifyLimits& limits,
             const std::string& assetsDir, const platform::TextMetricsTable* textMetrics) {
    // The same composition as every run of the game, headless, with the replay given as text.
    runner::Options options;
    options.headless = true;
    options.assets = assetsDir;
    app::StartupDef def;
    def.replayText = replayText;
    def.replayLimits.maxBytes = limits.maxBytes;
    def.replayLimits.maxFrames = limits.maxFrames;
    def.replayLimits.oneGame = true;
    def.quietLog = true;
    def.assetsDir = assetsDir;
    def.openBackendFor = [textMetrics](const runner::Options& run, std::string&) {
        platform::HeadlessDef screen;
        screen.textMetrics = textMetrics;
        if (run.size) {
            screen.pixels = {static_cast<float>(run.size->width),
                             static_cast<float>(run.size->height)};
        }
        return std::make_unique<platform::HeadlessPlatform>(screen);
    };
    Reached reached;
    def.engineMade = [&reached](engine::Engine& engine, game::Game& game) {
        game.addListener([&reached, &engine](const game::GameEvent& event) {
            if (const auto* s = std::get_if<game::GameStarted>(&event)) {
                reached.playing = true;
                reached.playingSeed = s->seed;
                reached.pointFrames.clear();
            }
            if (std::holds_alternative<game::PointScored>(event)) {
                reached.pointFrames.push_back(runner::framesRun(engine));
            }
            if (const auto* lost = std::get_if<game::GameLost>(&event)) {
                reached.playing = false;
                reached.ended = lost->ended;
                reached.mode = lost->mode;
                reached.score = lost->score;
                reached.seed = reached.playingSeed;
            }
        });
    };
    app::Startup started = app::startUp(options, std::move(def));
    if (started.failure == app::StartupFailure::Refused) return refused(started.error);
    if (started.failure != app::StartupFailure::None) return refused("the game could not start");

    runner::Runner& run = started.run->runner();
    while (run.step()) {
    }
    const long frames = runner::framesRun(started.run->engine());
    if (reached.playing) {
        return refused("cut short: the replay ends during a game, before it is lost", frames);
    }
    if (reached.mode < 0) return refused("the replay ends without a lost game", frames);
    if (reached.ended) {
        return refused("the game was ended with the back key before it was lost", frames);
    }
    const std::string claim = started.run->replayClaim();
    if (!claim.empty()) return refused(claim, frames);
    Verdict v;
    v.accepted = true;
    v.mode = reached.mode;
    v.score = reached.score;
    v.seed = reached.seed;
    v.frames = frames;
    if (const auto& c = started.run->replayHeader().continues) {
        v.continues = Continued{c->mode, static_cast<int>(c->score), c->seed};
    }
    v.ticket = started.run->replayHeader().ticket.value_or("");
    v.daily = started.run->replayHeader().daily.value_or("");
    runner::Script script;
    std::string unused;
    if (script.parse(replayText, "replay", unused)) v.presses = pressesOf(script);
    v.pointFrames = std::move(reached.pointFrames);
    return v;
}

}  // namespace

Verdict verifyChain(const std::vector<std::string>& replays, const VerifyLimits& limits) {
    Verdict last;
    for (std::size_t i = 0; i < replays.size(); ++i) {
        Verdict v = verify(replays[i], limits);
        const std::string at = "game " + std::to_string(i + 1) + ": ";
        if (!v.accepted) return refused(at + v.reason, v.frames);
        if (i == 0 && v.continues) {
            return refused(at + "it continues a game the chain does not hold", v.frames);
        }
        if (i > 0) {
            if (!v.continues) return refused(at + "it does not continue the game before it");
            if (v.continues->mode != last.mode || v.continues->score != last.score ||
                v.continues->seed != last.seed) {
                return refused(at + "it continues another game than the one before it");
            }
        }
        last = std::move(v);
    }
    if (replays.empty()) return refused("no replay to verify");
    return last;
}

}  // namespace replay
