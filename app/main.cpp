// The program's entry: reads the flags, finds the asset folder, and hands the run to the one
// start-up (app/startup.h) with a backend picked once from the backend table (a window, or
// headless with --headless); then steps the runner until the run is over. Exit codes: 0 normal
// end; 1 a runtime failure (no display, the app could not start, an asked-for output not
// written); 2 a bad command line, script, replay or folder, or a screenshot asked of a build
// that draws none, refused before anything runs, or a replay that did not play to the lost game
// it claims (said once it has played).
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/viewer.h"
#include "game/daily.h"
#include "game/text_styles.h"
#include "platform/backends.h"
#include "platform/viewer_controls.h"
#if TILT_HAVE_SCORE_CLIENT
#include <sys/stat.h>

#include "app/lost_games.h"
#include "app/score_hooks.h"
#include "app/scores_settings.h"
#include "platform/scores_client/device_key.h"
#include "platform/scores_client/score_client.h"
#include "runner/replay_rules.h"
#endif
#include "platform/posix/paths.h"
#include "runner/options.h"
#include "runner/run.h"

namespace {

// Said after the reason when no window can be opened.
constexpr const char* kNoWindowAdvice =
    "tiltorbit: to play, start it from a desktop session, or set DISPLAY to the display to use "
    "(e.g. DISPLAY=:0); --headless is for tests and tools and shows nothing to play";

#if TILT_HAVE_SCORE_CLIENT
// The score client's lines for the player, said on the frame loop's thread between frames: its
// worker would otherwise write while a backend has standard error captured (SDL starting up),
// and the line would be told as the backend's.
class ClientLines {
public:
    void add(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    }
    // Writes the lines that came since the last call to standard error.
    void say() {
        std::vector<std::string> lines;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lines.swap(lines_);
        }
        for (const std::string& line : lines) std::cerr << "tiltorbit: " << line << '\n';
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The score client's tickets as the run's source of seeds for its fresh games.
class ClientTickets : public app::TicketSource {
public:
    explicit ClientTickets(platform::ScoreClient& client) : client_(client) {}
    std::optional<app::HostTicket> takeTicket() override {
        std::optional<platform::ServerTicket> t = client_.takeTicket();
        if (!t) return std::nullopt;
        return app::HostTicket{std::move(t->token), t->seed, std::move(t->daily)};
    }

private:
    platform::ScoreClient& client_;
};

// The score server's client of this run, and the hooks that feed it (docs/scores.md, "The
// hosts"): a window takes the server and the name it remembers, changed by --scores and --name;
// other runs only what those flags say; a replay sends nothing.
struct Scores {
    ~Scores() {
        hooks.reset();
        client.reset();  // it may say what it could not keep
        lines.say();
    }
    // Declared before the client, which writes to it until it goes.
    ClientLines lines;
    std::unique_ptr<platform::ScoreClient> client;
    std::unique_ptr<ClientTickets> tickets;
    std::unique_ptr<app::ScoreHooks> hooks;
    const app::GameRun* run = nullptr;  // set once the run exists
    // Where a global game chosen to watch is written; empty: a window without a data folder
    // (or no window), whose card cannot watch.
    std::string watchFile;
};

void openScores(const runner::Options& options, Scores& scores) {
    if (!options.replay.empty()) return;
    std::string file;
    if (!options.headless) {
        std::string why;
        const std::string store = options.store ? *options.store : platform::defaultStorePath(why);
        if (!store.empty()) {
            const std::string folder = app::dataFolderOf(store);
            ::mkdir(folder.c_str(), 0700);  // the store makes it too, later; the settings first
            file = app::scoresSettingsFile(folder);
        }
    }
    std::string error;
    const app::ScoresSettings settings = app::resolveScoresSettings(options, file, error);
    if (!error.empty()) std::cerr << "tiltorbit: scores: " << runner::oneLine(error) << '\n';
    if (settings.server.empty()) return;
    platform::ScoreClientDef def;
    def.server = settings.server;
    def.name = settings.name;
    ClientLines* lines = &scores.lines;
    def.say = [lines](const std::string& line) { lines->add(line); };
    def.tickets = !options.headless;
    def.daily = options.daily;
    if (!file.empty()) {
        def.waitingFile = app::dataFolderOf(file) + "/scores-waiting.json";
        std::string why;
        def.device = platform::deviceKey(app::dataFolderOf(file), why);
        if (!why.empty()) std::cerr << "tiltorbit: scores: " << why << '\n';
        scores.watchFile = app::dataFolderOf(file) + "/watch.replay";
    }
    // A game fetched to watch is held to the replay rules before it is saved or played: a
    // server's answer never writes a file, and one that breaks a rule is not kept.
    def.checkReplay = [](const std::string& replay) {
        runner::ReplayLimits limits;
        limits.oneGame = true;
        return app::replayProblem(replay, limits);
    };
    scores.client = std::make_unique<platform::ScoreClient>(std::move(def));
    platform::ScoreClient* client = scores.client.get();
    scores.tickets = std::make_unique<ClientTickets>(*client);
    app::ScoreHooksDef hooks;
    hooks.submit = [client](const std::string& replay) { client->submit(replay); };
    // A daily run's card has the day's list at hand too.
    const std::string day = options.daily ? options.dailyDate : std::string();
    hooks.modeShown = [client, day](int mode) {
        client->wantTop(mode);
        if (!day.empty()) client->wantDaily(mode, day);
    };
    scores.hooks = std::make_unique<app::ScoreHooks>(std::move(hooks));
}

// The run that plays the game fetched to watch, `file`, as --replay does: the player's flags
// that are not the first run's own inputs and outputs (the assets and the symbols; a replay
// brings its own saved records).
runner::Options watchOptions(const runner::Options& options, const std::string& file) {
    runner::Options watch;
    watch.assets = options.assets;
    watch.symbols = options.symbols;
    watch.replay = file;
    return watch;
}

// The run after watching, back to playing: as the first, without its script and its outputs
// (those were the first run's, written when it ended).
runner::Options playAgainOptions(runner::Options options) {
    options.script.clear();
    options.record.clear();
    options.trace.clear();
    options.dump.clear();
    options.screenshot.clear();
    options.host.clear();
    options.autoplay = false;
    return options;
}
#endif

int refuse(const std::string& message) {
    // Paths and values in the message may hold line breaks: the refusal stays one line.
    std::cerr << "tiltorbit: " << runner::oneLine(message) << '\n'
              << "Run 'tiltorbit --help' for the list of flags.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    runner::Options options;
    std::string error;
    if (!runner::parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        return refuse(error);
    }
    if (options.help) {
        std::cout << runner::usage();
        return 0;
    }
    if (options.version) {
        std::cout << "tiltorbit " << TILT_VERSION << '\n';
        return 0;
    }

    // A daily run plays one day from start to end, however long it lasts: today's is read from
    // the clock once (the title bar names it).
    if (options.daily && options.dailyDate.empty()) {
        options.dailyDate = game::utcDate(static_cast<long long>(std::time(nullptr)));
    }

    // Everything the run needs from the file system is checked before anything runs.
    std::string assets = options.assets;
    if (assets.empty()) {
        assets = platform::defaultAssetsDir();
        if (assets.empty()) {
            std::string tried;
            for (const std::string& dir :
                 platform::assetsDirCandidates(platform::executableDir())) {
                tried += (tried.empty() ? "" : " or ") + dir;
            }
            return refuse("no asset folder (looked in " + (tried.empty() ? "none" : tried) +
                          "); pass --assets DIR");
        }
    } else if (!platform::isDirectory(assets)) {
        return refuse("--assets: " + assets + " is not a folder");
    }
    if (options.store && platform::isDirectory(*options.store)) {
        return refuse("--store: " + *options.store + " is a folder, not a file");
    }
    // The rest of what can refuse the run (the script, --autoplay, the trace and host files) is
    // checked by the start-up before the backend opens.
#if TILT_HAVE_SCORE_CLIENT
    Scores scores;
    openScores(options, scores);
    platform::GlobalTopSource globalTop;
    platform::DailyTopSource dailyTop;
    platform::ScoreStatusSource scoreStatus;
    std::function<void(const platform::GlobalEntry&)> watch;
    std::function<std::string()> watchFailure;
    if (scores.client) {
        platform::ScoreClient* client = scores.client.get();
        globalTop = [client] { return client->top(); };
        // A daily run's card shows the day's list instead.
        if (options.daily) dailyTop = [client] { return client->daily(); };
        scoreStatus = [client] { return client->status(); };
        if (!scores.watchFile.empty()) {
            const std::string file = scores.watchFile;
            watch = [client, file](const platform::GlobalEntry& e) {
                client->fetchReplay(e.id, file);
            };
            watchFailure = [client] { return client->takeReplayFailure(); };
        }
    }
#else
    if (options.scores && *options.scores != "off") {
        std::cerr << "tiltorbit: scores: this build has no score client (built without "
                     "cpp-httplib); playing with the local scores\n";
    }
    const platform::GlobalTopSource globalTop;
    const platform::DailyTopSource dailyTop;
    const platform::ScoreStatusSource scoreStatus;
    const std::function<void(const platform::GlobalEntry&)> watch;
    const std::function<std::string()> watchFailure;
#endif
    // Whether the backend that will open draws screenshots (none in a build without SDL).
    const platform::Backend* row = platform::firstBackend(/*interactive=*/!options.headless);
    // The window, from one run to the next: watching a game and playing on after it happen in
    // the window as the player has it. Declared before every run, so it outlives them.
    std::unique_ptr<platform::KeptWindow> keptWindow;
    // The viewer's requests and what its bar shows, for every watch of the program's life.
    platform::ViewerControls viewerControls;
    // The start-up of one run of `runOptions`; `watching`: a game fetched to watch, which sends
    // nothing.
    auto runDef = [&](const runner::Options& runOptions, bool watching) {
        app::StartupDef startup;
#if TILT_HAVE_SCORE_CLIENT
        if (scores.client && !watching) {
            startup.sources.push_back(scores.hooks.get());
            startup.tickets = scores.tickets.get();
            startup.engineMade = [&scores](engine::Engine& engine, game::Game& game) {
                scores.hooks->attach(engine, game, [&scores] {
                    return scores.run != nullptr ? scores.run->lastLostGame() : std::string();
                });
            };
        }
#endif
        startup.interactive = !runOptions.headless;
        startup.logHost = startup.interactive;
        startup.keepBestReplays = startup.interactive;
        startup.keepDailyAttempts = startup.interactive;
        startup.assetsDir = assets;
        startup.screenshots = row == nullptr || row->screenshots;
        // The backend, once: the first row of the table of the wanted kind that opens.
        startup.openBackendFor = [&assets, &globalTop, &dailyTop, &scoreStatus, &watch,
                                  &watchFailure, &keptWindow, &viewerControls,
                                  watching](const runner::Options& run, std::string& why) {
            platform::BackendDef backendDef;
            backendDef.iconFile = assets + "/icon.png";
            if (run.daily) backendDef.title = "tiltorbit \u2014 daily " + run.dailyDate;
            backendDef.keptWindow = &keptWindow;
            if (!watching) {
                backendDef.globalTop = globalTop;
                backendDef.dailyTop = dailyTop;
                backendDef.scoreStatus = scoreStatus;
                backendDef.watch = watch;
                backendDef.watchFailure = watchFailure;
            }
            const bool replay = !run.replay.empty();
            if (replay && !run.headless) {
                // A replay in a window: the window stays as it is, the viewer's bar over it.
                backendDef.watching.on = true;
                backendDef.watching.note = watching ? game::kWatchBackNote : game::kWatchEndNote;
                backendDef.watching.font = game::kWatchNoteText.font;
                backendDef.watching.controls = &viewerControls;
            }
            if (run.size) {
                const engine::Size size{static_cast<float>(run.size->width),
                                        static_cast<float>(run.size->height)};
                // A replay keeps the screen it was recorded on, drawn into the window as it is.
                (replay && !run.headless ? backendDef.framePixels : backendDef.pixels) = size;
            }
            return platform::openBackend(/*interactive=*/!run.headless, backendDef, why).platform;
        };
        return startup;
    };

    // A window whose player chose a global game to watch ends its run, plays that game as
    // --replay does (in the same window, as it is), then starts a run to play again; the same
    // after that run. Closing the window while watching ends the program. Every other run is the
    // only one.
    runner::Options runOptions = options;
    bool watching = false;
    for (;;) {
        // A replay is watched in the viewer; every other run is stepped as it is.
        std::unique_ptr<app::GameRun> played;
        std::unique_ptr<app::Viewer> viewer;
        app::StartupFailure failure = app::StartupFailure::None;
        std::string failureText;
        if (runOptions.replay.empty()) {
            app::Startup started = app::startUp(runOptions, runDef(runOptions, watching));
            played = std::move(started.run);
            failure = started.failure;
            failureText = std::move(started.error);
        } else {
            app::ViewerDef viewerDef;
            viewerDef.startup = [&runDef, &runOptions, watching] {
                return runDef(runOptions, watching);
            };
            viewerDef.controls = &viewerControls;
            viewerDef.stopAtSeek = runOptions.headless;
            app::ViewerStartup opened = app::openViewer(runOptions, std::move(viewerDef));
            viewer = std::move(opened.viewer);
            failure = opened.failure;
            failureText = std::move(opened.error);
        }
#if TILT_HAVE_SCORE_CLIENT
        if (watching && failure == app::StartupFailure::Refused) {
            // A stored game this build cannot play: the player plays on.
            std::cerr << "tiltorbit: cannot watch it: " << runner::oneLine(failureText) << '\n';
            runOptions = playAgainOptions(options);
            watching = false;
            continue;
        }
#endif
        switch (failure) {
            case app::StartupFailure::None:
                break;
            case app::StartupFailure::Refused:
                return refuse(failureText);
            case app::StartupFailure::NoBackend:
                // The reason first, then what a player can do about it.
                std::cerr << "tiltorbit: " << failureText << '\n';
                if (!runOptions.headless) std::cerr << kNoWindowAdvice << '\n';
                return 1;
            case app::StartupFailure::NotLaunched:
                std::cerr << "tiltorbit: the application could not start\n";
                return 1;
        }

        std::string watchNext;
#if TILT_HAVE_SCORE_CLIENT
        scores.run = played.get();
        platform::ScoreClient* client = watching ? nullptr : scores.client.get();
#endif
        auto step = [&played, &viewer] {
            return viewer ? viewer->step() : played->runner().step();
        };
        while (step()) {
#if TILT_HAVE_SCORE_CLIENT
            scores.lines.say();
            if (client != nullptr) watchNext = client->takeReplay();
            if (!watchNext.empty()) break;
#endif
        }
        int code = viewer ? viewer->finish() : played->runner().finish();
        // A replay is played before its claim can be checked: what it played to is said last;
        // one the player stopped is not judged.
        const std::string claim =
            !viewer || viewer->stoppedByPlayer() ? std::string() : viewer->replayClaim();
#if TILT_HAVE_SCORE_CLIENT
        scores.lines.say();
        scores.run = nullptr;
        const bool closed = viewer && viewer->closed();
#endif
        viewer.reset();
        played.reset();
        if (!claim.empty()) {
            std::cerr << "tiltorbit: " << runner::oneLine(runOptions.replay) << ": "
                      << runner::oneLine(claim) << '\n';
            // A game watched from the card goes back to the game below; --replay fails.
            if (code == 0 && !watching) code = 2;
        }
        if (code != 0) return code;
#if TILT_HAVE_SCORE_CLIENT
        if (!watchNext.empty()) {
            std::cerr << "tiltorbit: watching the game in " << watchNext << '\n';
            runOptions = watchOptions(options, watchNext);
            watching = true;
            continue;
        }
        if (watching && closed) return code;
        if (watching) {
            std::cerr << "tiltorbit: back to the game\n";
            runOptions = playAgainOptions(options);
            watching = false;
            continue;
        }
#endif
        return code;
    }
}
