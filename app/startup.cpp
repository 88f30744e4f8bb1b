#include "app/startup.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <utility>

#include "app/daily_attempts.h"
#include "app/game_app.h"
#include "app/game_trace.h"
#include "app/lost_games.h"
#include "game/daily.h"
#include "game/modes.h"
#include "game/rules_version.h"
#include "game/store_merges.h"
#include "game/text_styles.h"
#include "game/universal_record.h"
#include "runner/autoplay_factory.h"
#include "runner/replay_rules.h"
#include "scenes/play/game_scene.h"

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

// Whether the game state a one-game replay starts from could have come from a game: a free
// life (REWARD_USED) continues a lost game of the same mode and score, named by its
// "#replay continues" line, and nothing else names one. Returns what is wrong, "" if nothing.
std::string checkStart(const runner::ReplayHeader& h) {
    Universal start;
    if (std::string wrong = game::setUniversal(*h.start, start); !wrong.empty()) {
        return "#replay start: " + wrong;
    }
    const Mode* mode = currentMode(start);
    if (!start.REWARD_USED) {
        if (h.continues) {
            return "it names a game it continues, but starts a fresh game (REWARD_USED is false)";
        }
        return "";
    }
    if (!h.continues) return "it starts on a free life but names no lost game it continues";
    if (h.continues->mode != start.GAME_STATE) {
        return "a free life carried to another mode: it continues a mode-" +
               std::to_string(h.continues->mode) + " game in mode " +
               std::to_string(start.GAME_STATE);
    }
    if (mode != nullptr && h.continues->score != start.*mode->score) {
        return "edited: it continues a game of score " + std::to_string(h.continues->score) +
               " but starts from " + std::to_string(start.*mode->score);
    }
    return "";
}

// Loads the replay of `options` (the file `options.replay`, or `text` when given) into `script`
// under the replay rules and puts its seed and screen into `run`; returns what is wrong, empty
// if nothing.
std::string loadReplay(const runner::Options& options, const std::optional<std::string>& text,
                       const runner::ReplayLimits& limits, runner::Script& script,
                       runner::Options& run) {
    const std::string& file = options.replay;
    if (!options.script.empty() || options.autoplay) {
        return "--replay: a replay holds its own inputs; give it without --script and --autoplay";
    }
    if (options.store) {
        return "--replay: a replay starts from the saved records it holds; give it without "
               "--store";
    }
    if (options.daily) {
        return "--replay: a replay plays the seed it holds (its own \"#replay daily\" line says "
               "which day's); give it without --daily and --daily-date";
    }
    std::string wrong = text ? runner::readReplay(*text, file, kRulesVersion, limits, script)
                             : runner::readReplayFile(file, kRulesVersion, limits, script);
    const runner::ReplayHeader& h = script.header();
    if (wrong.empty() && h.start) wrong = checkStart(h);
    if (!wrong.empty()) {
        if (text || wrong.compare(0, file.size() + 1, file + ":") == 0) return wrong;
        return file + ": " + wrong;
    }
    run.seed = *h.seed;
    run.size =
        runner::PixelSize{static_cast<int>(h.pixels->width), static_cast<int>(h.pixels->height)};
    return "";
}

// The seed of the run's `n`-th game (from 1), from the run's seed: a fixed mix of the two (the
// finaliser of SplitMix32), so a run with --seed plays the same games again, and each game's seed
// says nothing about the next one's to a player who sees only his own.
std::uint32_t gameSeed(std::uint32_t runSeed, std::uint32_t n) {
    std::uint32_t z = runSeed + n * 0x9E3779B9u;
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}

// The seconds since 1970 UTC of the clock: what a daily run without --daily-date plays.
long long utcSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A daily game of `date` starts: it is named so (`daily`) and plays the day's seed.
std::uint32_t dailyStart(std::string& daily, const std::string& date) {
    daily = date;
    return game::dailySeed(date);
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

// While a replay plays, the platform's own input only ends it: a key's release (a window that
// watches makes one of every release: platform/backend_defs.h, WatchingDef) or the window
// closing (which sets `closed`) becomes the end of the run (and sets `stopped`); everything else
// is dropped.
void onlyTheWayOut(std::vector<engine::InputEvent>& events, bool& closed, bool& stopped) {
    using Type = engine::InputEvent::Type;
    bool out = false;
    for (const engine::InputEvent& ev : events) {
        closed = closed || ev.type == Type::Quit;
        out = out || ev.type == Type::Quit || ev.type == Type::KeyUp;
    }
    events.clear();
    if (out) {
        stopped = true;
        engine::InputEvent quit;
        quit.type = Type::Quit;
        events.push_back(quit);
    }
}

}  // namespace

std::string replayProblem(const std::string& text, const runner::ReplayLimits& limits) {
    runner::Script script;
    std::string wrong = runner::readReplay(text, "replay", kRulesVersion, limits, script);
    if (wrong.empty() && script.header().start) wrong = checkStart(script.header());
    return runner::oneLine(wrong);
}

GameRun::~GameRun() = default;

std::string GameRun::recording() const {
    return recorder_ ? recorder_->text(runner::framesRun(*engine_)) : std::string();
}

std::string GameRun::lastLostGame() const {
    return lost_ ? lost_->lastLost() : std::string();
}

std::string GameRun::replayClaim() const {
    if (options_.replay.empty() || !lost_) return "";
    return runner::checkClaim(script_.header(), lost_->lastLostMode(), lost_->lastLostScore());
}

Startup startUp(const runner::Options& options, StartupDef def) {
    Startup made = makeEngine(options, def);
    if (made.failure != StartupFailure::None) return made;
    return launchRun(std::move(made.run), def);
}

Startup makeEngine(const runner::Options& given, StartupDef& def) {
    std::unique_ptr<GameRun> run(new GameRun());

    // Everything that can refuse the options, before a backend exists.
    std::string error;
    runner::Options options = given;
    if (def.replayText && options.replay.empty()) options.replay = "replay";
    if (!options.replay.empty()) {
        error = loadReplay(given.replay.empty() ? options : given, def.replayText, def.replayLimits,
                           run->script_, options);
        if (!error.empty()) return failed(StartupFailure::Refused, error);
    } else if (!options.script.empty() && !run->script_.load(options.script, error)) {
        return failed(StartupFailure::Refused, error);
    }
    const std::string scriptName = options.replay.empty() ? options.script : options.replay;
    if (options.seek) {
        // A moment past the end is a mistake, not the end.
        const int limit = frameLimit(options, def, run->script_);
        if (limit >= 0 && std::llround(*options.seek * 60.0) > limit) {
            std::ostringstream seconds;
            seconds << *options.seek;
            return failed(StartupFailure::Refused,
                          "--seek: " + seconds.str() + " s is past the end of " + scriptName +
                              " (" + std::to_string(limit / 60) + "." +
                              std::to_string((limit % 60) * 100 / 60 / 10) + " s)");
        }
    }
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
        run->player_ = runner::createAutoplayPlayer(options.autoplayMode, options.autoplayLoseAt,
                                                    (options.autoplayReactionMs * 60 + 999) / 1000);
        if (!run->player_) {
            return failed(StartupFailure::Refused,
                          "--autoplay: the built-in player is not available in this build");
        }
    }
    if (!options.recordGames.empty()) {
        std::error_code ec;
        if (std::filesystem::exists(options.recordGames, ec) &&
            !std::filesystem::is_directory(options.recordGames, ec)) {
            return failed(StartupFailure::Refused,
                          "--record-games: " + options.recordGames + " is a file, not a folder");
        }
    }
    if (!run->outputs_.open(options, error)) return failed(StartupFailure::Refused, error);

    // Each game plays from a seed of its own: the one game of a replay from the seed it was
    // played from, the games of any other run from seeds that follow from the run's.
    const std::uint32_t runSeed = options.seed ? *options.seed : seedFromClock();
    // A daily run's fresh games all play the day's challenge (game/daily.h) instead; a free life
    // goes on as in any run.
    const std::string dailyDate = !options.daily               ? std::string()
                                  : !options.dailyDate.empty() ? options.dailyDate
                                                               : game::utcDate(utcSeconds());
    // A host's ticket, when it has one at hand, gives a fresh game its seed instead; the
    // game's replay then names the ticket (gameTicket, read as the game starts). In a daily run
    // only a daily ticket is taken, by a fresh game, and its day (the server's) is played.
    game::GameDef gameDef;
    std::shared_ptr<std::string> gameTicket = run->gameTicket_;
    std::shared_ptr<std::string> gameDaily = run->gameDaily_;
    if (run->script_.header().start) {
        const std::string replayDaily = run->script_.header().daily.value_or("");
        gameDef.seeds = [runSeed, replayDaily, gameDaily](bool) {
            *gameDaily = replayDaily;
            return runSeed;
        };
    } else {
        gameDef.seeds = [runSeed, n = std::uint32_t{0}, tickets = def.tickets, gameTicket,
                         gameDaily, dailyDate](bool freeLife) mutable {
            const std::uint32_t own = gameSeed(runSeed, ++n);
            gameTicket->clear();
            gameDaily->clear();
            const bool daily = !dailyDate.empty() && !freeLife;
            if (tickets != nullptr && (dailyDate.empty() || daily)) {
                std::optional<HostTicket> t = tickets->takeTicket();
                // A ticket of the other kind (or a daily one that is not a day's) is not this
                // game's: dropped.
                if (t &&
                    (daily ? game::wellFormedDate(t->daily) && t->seed == game::dailySeed(t->daily)
                           : t->daily.empty())) {
                    *gameTicket = t->token;
                    *gameDaily = t->daily;
                    return t->seed;
                }
            }
            return daily ? dailyStart(*gameDaily, dailyDate) : own;
        };
    }
    run->game_ = std::make_unique<game::Game>(std::move(gameDef));

    std::unique_ptr<engine::Platform> backend = std::move(def.backend);
    if (!backend && def.openBackendFor) {
        backend = def.openBackendFor(options, error);
    } else if (!backend && def.openBackend) {
        backend = def.openBackend(error);
    }
    if (!backend) return failed(StartupFailure::NoBackend, error);

    engine::EngineDef engineDef;
    engineDef.seed = runSeed;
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
    engineDef.storeMerges = game::storeMerges();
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
    if (!options.replay.empty()) {
        bool* closed = &run->closed_;
        bool* stopped = &run->stopped_;
        engine.setPlatformInputFilter([closed, stopped](std::vector<engine::InputEvent>& events) {
            onlyTheWayOut(events, *closed, *stopped);
        });
    }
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
    // The whole run's inputs are kept only when asked: each game keeps its own replay.
    if (!options.record.empty() || def.recordRun) {
        run->recorder_ = std::make_unique<runner::Recorder>(record);
        run->outputs_.setRecorder(run->recorder_.get());
    }
    LostGamesDef lostDef;
    lostDef.run = record;
    lostDef.run.store.clear();
    // Watching a replay keeps no best game of the player's.
    if (def.keepBestReplays && options.replay.empty()) {
        lostDef.bestFolder = dataFolderOf(engine.store().path());
    }
    lostDef.gamesFolder = options.recordGames;
    lostDef.ticketOfGame = [gameTicket = run->gameTicket_] { return *gameTicket; };
    lostDef.dailyOfGame = [gameDaily = run->gameDaily_] { return *gameDaily; };
    run->lost_ = std::make_unique<LostGames>(engine, *run->game_, std::move(lostDef));
    // Watching a replay takes no attempt of the player's.
    if (options.replay.empty()) {
        DailyAttemptsDef dailyDef;
        dailyDef.dailyOfGame = [gameDaily = run->gameDaily_] { return *gameDaily; };
        const std::string folder = dataFolderOf(engine.store().path());
        if (def.keepDailyAttempts && !folder.empty()) dailyDef.file = folder + "/daily.json";
        run->daily_ = std::make_unique<DailyAttempts>(engine, *run->game_, std::move(dailyDef));
    }
    runner::Recorder* recorder = run->recorder_.get();
    LostGames* lost = run->lost_.get();
    engine.setInputObserver(
        [recorder, lost](int frame, const std::vector<engine::InputEvent>& events) {
            if (recorder != nullptr) recorder->add(frame, events);
            lost->input(frame, events);
        });
    if (const runner::ReplayHeader& h = run->script_.header(); h.start) {
        // The replay of one game: its play scene is built as the first frame's input is
        // dispatched, from the game state the header keeps, as a tap built it when it was played.
        engine::Engine* e = &engine;
        game::Game* g = run->game_.get();
        const std::map<std::string, long long> start = *h.start;
        engine.atNextInput([e, g, start] {
            game::setUniversal(start, g->universal());
            e->director().pushScene(GameScene::createScene(*e, *g));
        });
    }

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
