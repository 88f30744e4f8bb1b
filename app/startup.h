// The one start-up every entry point calls (the desktop binary, the browser page, the bench,
// the long-run tests): from the run's options and a backend it loads the script, makes the
// built-in player, opens the trace and host files, creates the engine, launches the
// application and builds the runner. The answer owns all of it; the caller steps its runner.
//
// Invariants:
// - Everything that can refuse the options (the script, --autoplay, the trace and host files)
//   is checked before the backend is made, so a refused run never opens a window; screenshots
//   asked of a backend that draws none are refused there too.
// - Start-up keeps one order, so traces stay the same between entry points: the engine (its
//   store read), the trace and host files attached, the store's note when saved data has no
//   place, StartupDef::engineMade, the application's start-up hook, launch.
// - Each run owns its game state (game::Game: the shared values and the typed game events) and
//   its application object; a second run, in one process or one thread, starts as the first did
//   and shares nothing with it. Each typed game event is traced as a "game" event.
// - A GameRun's parts go in reverse: the runner, the engine, then the player, the script and
//   the files (the engine still logs into the trace while it goes), and last the application
//   and the game state, which the engine's scenes hold until they go.
// - Each game of a run records a replay of its own from the frame its play scene is built
//   (app/lost_games.h): what the score client sends, what the best game of each mode is kept
//   as, what --record-games writes. The inputs of the whole run from launch are kept only for
//   --record (or when asked), so a long session costs no memory.
// - Each game plays from a seed of its own: the run's n-th game from a fixed mix of the run's
//   seed and n (--seed, else the clock), the one game of a replay from the seed it keeps.
// - A replay (--replay, or one given as text) is read and checked under the replay rules
//   (runner/replay_rules.h) before anything runs, and refused with one line when it breaks one.
//   It starts as its header says (its seed, its screen, its saved records in memory: the
//   player's own records are never read or written) and plays its inputs; the platform's own
//   input does nothing but end it (a key's release or closing the window). The replay of one
//   game builds its play scene as its first frame's input is dispatched, from the game state
//   its header keeps; a free life in that state must name the lost game it continues, of the
//   same mode and score.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/host_tickets.h"
#include "engine/engine.h"
#include "engine/input_source.h"
#include "game/game.h"
#include "runner/options.h"
#include "runner/outputs.h"
#include "runner/recorder.h"
#include "runner/replay_rules.h"
#include "runner/run.h"
#include "runner/script.h"

namespace app {

// What differs between the entry points; the defaults make a headless run of the options.
struct StartupDef {
    // The backend, made already; null (the default): `openBackend` makes it.
    std::unique_ptr<engine::Platform> backend;
    // Makes the backend once nothing was refused; answers null with `error` set when it cannot.
    // Used only when `backend` is null and `openBackendFor` is unset.
    std::function<std::unique_ptr<engine::Platform>(std::string& error)> openBackend;
    // As openBackend, for `run`: the options as the run resolved them (a replay's screen size
    // and seed in place of --size and --seed). Used in place of openBackend when set.
    std::function<std::unique_ptr<engine::Platform>(const runner::Options& run, std::string& error)>
        openBackendFor;
    // Whether a person plays: the store then defaults to the platform's place for saved data and
    // a run without --frames lasts until the application ends. Default off (headless: the store
    // in memory, 600 frames).
    bool interactive = false;
    // Host messages also go to the log ("host: JSON"), as on the desktop. Default off.
    bool logHost = false;
    // Whether the backend draws screenshots; false: --screenshot and the script's screenshot
    // commands are refused before anything runs (a build without SDL). Default true.
    bool screenshots = true;
    // The asset folder when the options name none.
    std::string assetsDir = "assets";
    // The frame limit, in place of --frames and its default; negative: until the application
    // ends. Unset (the default): as the options say.
    std::optional<int> frames;
    // Log lines reach the trace only, not standard error. Default off.
    bool quietLog = false;
    // More input sources, asked each frame after the script and the built-in player (not owned;
    // they must outlive the run). Default none.
    std::vector<engine::InputSource*> sources;
    // Called once the engine exists, just before the application starts, with the run's game
    // state (trace observers, more host sinks, game event listeners). Default none.
    std::function<void(engine::Engine&, game::Game&)> engineMade;
    // The replay to play, as text, in place of reading the file that options.replay names (a
    // verifier's); messages name it by options.replay, or "replay" when that is empty. Default
    // none.
    std::optional<std::string> replayText;
    // What a replay may hold (runner/replay_rules.h); the default takes a recording of a whole
    // run too, a verifier asks for one game.
    runner::ReplayLimits replayLimits;
    // Keep the recording of the whole run in memory (GameRun::recording) even without --record.
    // Default off: only each game's own replay is kept.
    bool recordRun = false;
    // Where each fresh game takes its seed when the host has a ticket at hand (not owned; it
    // must outlive the run). Null (the default): every game plays from the run's own seeds. A
    // replay's game never takes one.
    TicketSource* tickets = nullptr;
    // Keep the replay of the best game of each mode beside the store file ("best-0.replay",
    // "best-1.replay": app/lost_games.h), when the store has a file. Default off.
    bool keepBestReplays = false;
    // Keep the daily challenge's attempts in "daily.json" beside the store file
    // (app/daily_attempts.h), when the store has a file. Default off: in memory for the run.
    bool keepDailyAttempts = false;
};

class DailyAttempts;
class GameRun;
class LostGames;

// Why start-up stopped; each entry point says it in its own words and exit code.
enum class StartupFailure {
    None,
    // The options were refused before anything ran (the script, --autoplay, a trace or host
    // file that cannot be created); the error names the problem.
    Refused,
    // No backend could be made; the error is the backend's reason.
    NoBackend,
    // The application's launch answered false.
    NotLaunched,
};

struct Startup {
    // The run: set when nothing failed, and when the application could not start (the engine
    // then exists, unlaunched, and goes when the caller drops it, after its message).
    std::unique_ptr<GameRun> run;
    StartupFailure failure = StartupFailure::None;
    // One line naming the problem, for Refused and NoBackend.
    std::string error;
};

// A run made by startUp(): owns the game state, the application object, the trace and host
// files, the script, the built-in player, the engine (which owns the backend) and the runner.
class GameRun {
public:
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    engine::Engine& engine() { return *engine_; }
    // The run's game state: its shared values and its typed game events (game/game.h).
    game::Game& game() { return *game_; }
    // The frame loop to step; there is none when the application could not start.
    runner::Runner& runner() { return *runner_; }
    // The replay of the run so far, from launch, when it is kept (--record, or
    // StartupDef::recordRun); else empty.
    std::string recording() const;
    // The replay of the last lost game (app/lost_games.h); empty before the first loss.
    std::string lastLostGame() const;
    // For a replay played: why what it played to does not match its "#replay game" claim; ""
    // when it matches, claims nothing, or the run is no replay. Asked once it has finished.
    std::string replayClaim() const;
    // The daily challenge's attempts on this device (app/daily_attempts.h); null while a replay
    // plays.
    const DailyAttempts* dailyAttempts() const { return daily_.get(); }
    // The header of the replay played (all unset for a run that plays none).
    const runner::ReplayHeader& replayHeader() const { return script_.header(); }
    // Whether a replay's run ended because the window was closed (or the program was asked to
    // stop), not by the player's way out of watching.
    bool closed() const { return closed_; }
    // Whether the player ended a replay's run before its end (the way out, or closing): what it
    // played to then says nothing of its claim.
    bool stoppedByPlayer() const { return stopped_; }

private:
    friend Startup makeEngine(const runner::Options& options, StartupDef& def);
    friend Startup launchRun(std::unique_ptr<GameRun> run, const StartupDef& def);
    GameRun() = default;

    // First, so they go last: the engine's scenes hold both until the engine goes.
    std::unique_ptr<game::Game> game_;
    std::unique_ptr<GameApp> app_;
    runner::Options options_;   // as the run resolved them (a replay's own), for launchRun()
    runner::RecordDef record_;  // what a replay starts from, read before the game writes any
    runner::RunOutputs outputs_;
    runner::Script script_;
    // The host's ticket the game being played took (empty: none), set as it starts.
    std::shared_ptr<std::string> gameTicket_ = std::make_shared<std::string>();
    // The day of the daily challenge the game being played plays (empty: none), set as it
    // starts.
    std::shared_ptr<std::string> gameDaily_ = std::make_shared<std::string>();
    std::unique_ptr<runner::Recorder> recorder_;
    std::unique_ptr<LostGames> lost_;
    std::unique_ptr<DailyAttempts> daily_;  // none while a replay plays
    std::unique_ptr<engine::InputSource> player_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<runner::Runner> runner_;
    bool closed_ = false;
    bool stopped_ = false;
};

// Why the replay `text` may not be played under the replay rules and `limits` (its header, its
// end, its lines, the game state it starts from), one line without a file's name; "" when it
// may. What a host checks of a stored game before it saves it to watch.
std::string replayProblem(const std::string& text, const runner::ReplayLimits& limits);

// Composes a run of `options` as `def` says (see the invariants at the top of this file). The
// seed is --seed, else one read from the clock.
Startup startUp(const runner::Options& options, StartupDef def);

// startUp() in two halves, for an entry point that spreads start-up over frames (the browser):
// makeEngine() does everything up to the engine made and StartupDef::engineMade (its run holds
// the engine, not launched, and no runner), launchRun() launches the application and builds the
// runner, with the same def. The same order, and so the same trace, as startUp().
Startup makeEngine(const runner::Options& options, StartupDef& def);
Startup launchRun(std::unique_ptr<GameRun> run, const StartupDef& def);

}  // namespace app
