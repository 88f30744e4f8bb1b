// The game's entry in a browser page. Loads the saved data from IndexedDB first, then hands the
// run to the one start-up (app/startup.h) with the browser backend, and steps the runner from
// the browser's frame call-back: each call-back runs the game frames that are due (0 on the
// extra call-backs of a fast screen) and never waits.
//
// The page may pass the game's flags as Module.arguments (the default page takes them from the
// address's "args" parameter); they mean what they mean to the binary. --seed, --autoplay,
// --autoplay-mode, --frames, --symbols and --trace - (each trace line then goes to the console)
// are the useful ones. The store lives in the IndexedDB-backed save folder unless --store names
// another file; host messages go to the page.
//
// Start-up is spread over the browser's frame call-backs, so that none holds the page for long
// (on a phone's slower processor one long start-up is a frozen page that misses its frames): the
// backend (SDL on the page's canvas, its WebGL renderer, its audio), the engine, the sounds decoded
// and the pictures' sizes read ahead for the backend to keep, the application with its title scene,
// then game frames. The game's own start-up order, and so its trace, is that of the binary.
//
// For the page and its tests: the page hears "tiltorbit-started" once the first frame is on the
// screen (from the frame call-back after the one that drew it: the browser starts that one once
// it has handed the drawn frame to the screen), "tiltorbit-ended" when the game ends itself and
// "tiltorbit-finished" when the run reaches its frame limit (a replay's end, --frames);
// tilt_dump() answers the dump of the running game (the same JSON as --dump). A replay
// (--replay, the page's watch) plays in the viewer (app/viewer.h), its bar on the canvas;
// tilt_viewer() tells where it stands. The page's back
// button, its pause and its settings control reach the game as its back key, the page hidden and
// shown, and its M and S keys (tilt_back, tilt_pause, tilt_resume, tilt_toggle_sound,
// tilt_toggle_symbols);
// tilt_settings() tells what they are now. tilt_recording() answers the replay of the run so
// far (from launch, as --record writes it; kept only when the page's flags hold --record) and
// tilt_last_lost_game() the replay of the last lost game (what a score server verifies; empty
// before the first loss). The best game of each mode
// is kept as "best-0.replay" and "best-1.replay" beside the store in the IndexedDB-backed save
// folder.
#include <dirent.h>
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "app/viewer.h"
#include "engine/dump.h"
#include "engine/engine.h"
#include "game/daily.h"
#include "game/text_styles.h"
#include "platform/web/page_input.h"
#include "platform/web/web_page.h"
#include "platform/web/web_platform.h"
#include "runner/options.h"
#include "runner/run.h"
#include "runner/script.h"

namespace {

// Where start-up stands; each stage is one frame call-back (Running: every later one). A replay
// to watch goes from Audio to Viewer, which makes the viewer and its first run at once.
enum class Stage { Window, Renderer, Audio, Engine, Sounds, Pictures, Launch, Viewer, Running };

// The score server's ticket the page put at hand for the next game (tilt_set_ticket).
class PageTickets : public app::TicketSource {
public:
    std::optional<app::HostTicket> takeTicket() override { return std::exchange(next, {}); }
    std::optional<app::HostTicket> next;
};

// Everything that lives for the page's life, made once the saves are loaded.
struct Page {
    runner::Options options;
    platform::PageInput pageInput;  // the page's back button and settings, read by the backend
    Stage stage = Stage::Window;
    std::unique_ptr<platform::WebBackend> backend;  // made by the first stages, then the engine's
    app::StartupDef startup;            // what start-up is made of, kept between its stages
    std::unique_ptr<app::GameRun> run;  // null until the engine is made
    bool firstFrameDrawn = false;
    bool startedTold = false;
    std::string dumpText;    // the last answer of tilt_dump()
    std::string replayText;  // the last answer of tilt_recording() or tilt_last_lost_game()
    PageTickets tickets;     // the next game's ticket, when the page has one
    // A replay watched (--replay): the viewer's bar and keys, and the viewer, which owns the
    // backend and its runs.
    platform::ViewerControls viewerControls;
    std::unique_ptr<app::Viewer> viewer;
    std::string viewerText;  // the last answer of tilt_viewer()
};

Page* page = nullptr;

// Start-up has failed: its one line on the console, no more call-backs.
void stop(const std::string& error) {
    std::fprintf(stderr, "tiltorbit: %s\n", error.c_str());
    emscripten_cancel_main_loop();
}

// Whether start-up went on; stops the page's call-backs when it failed.
bool carryOn(app::Startup& started) {
    switch (started.failure) {
        case app::StartupFailure::None:
            page->run = std::move(started.run);
            return true;
        case app::StartupFailure::Refused:
        case app::StartupFailure::NoBackend:
            stop(started.error);
            return false;
        case app::StartupFailure::NotLaunched:
            stop("the application could not start");
            return false;
    }
    return false;
}

// What every run of a watched replay starts from: the backend made already, for the first.
app::StartupDef watchStartup() {
    app::StartupDef startup;
    startup.interactive = true;
    startup.assetsDir = "/assets";
    startup.backend = std::move(page->backend);
    startup.engineMade = [](engine::Engine& engine, game::Game&) {
        engine.host().addSink(
            [](const std::string& json) { platform::sendHostMessageToPage(json); });
    };
    return startup;
}

// The viewer of the replay to watch, with its first run.
bool makeViewer() {
    app::ViewerDef def;
    def.startup = watchStartup;
    def.controls = &page->viewerControls;
    app::ViewerStartup opened = app::openViewer(page->options, std::move(def));
    switch (opened.failure) {
        case app::StartupFailure::None:
            page->viewer = std::move(opened.viewer);
            return true;
        case app::StartupFailure::Refused:
        case app::StartupFailure::NoBackend:
            stop(opened.error);
            return false;
        case app::StartupFailure::NotLaunched:
            stop("the application could not start");
            return false;
    }
    return false;
}

// The engine of the run shown: the viewer's, else the page's run's; null before either.
engine::Engine* shownEngine() {
    if (page->viewer) return &page->viewer->run().engine();
    return page->run ? &page->run->engine() : nullptr;
}

// One frame call-back of a watch: the viewer's display frame.
void stepViewer() {
    if (page->firstFrameDrawn && !page->startedTold) {
        page->startedTold = true;
        platform::tellPage("started");
    }
    const bool more = page->viewer->step();
    page->firstFrameDrawn = true;
    if (!more) {
        emscripten_cancel_main_loop();
        page->viewer->finish();
        // The player's way out (the back key), or the replay played to its end.
        platform::tellPage(page->viewer->stoppedByPlayer() ? "ended" : "finished");
    }
}

// The engine over the backend made already, not launched yet.
bool makeEngine() {
    app::StartupDef& startup = page->startup;
    // A person plays: the store lives in the IndexedDB-backed save folder, the run lasts until
    // the game ends. The page is the host, so host messages are not logged.
    startup.interactive = true;
    startup.keepBestReplays = true;
    startup.assetsDir = "/assets";
    startup.tickets = &page->tickets;
    startup.backend = std::move(page->backend);
    startup.engineMade = [](engine::Engine& engine, game::Game&) {
        engine.host().addSink(
            [](const std::string& json) { platform::sendHostMessageToPage(json); });
    };
    app::Startup made = app::makeEngine(page->options, startup);
    return carryOn(made);
}

// The files at the top of the asset folder whose names end in `suffix`, 1x pictures only.
std::vector<std::string> assetsEndingIn(const std::string& suffix) {
    std::vector<std::string> names;
    const std::string folder = page->options.assets.empty() ? "/assets" : page->options.assets;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            name.find('@') == std::string::npos) {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}

// The sounds decoded, and the pictures' sizes read, each in a call-back of its own before the
// application starts: the backend keeps both, so its start-up finds them ready and answers as
// it would have.
void warmSounds() {
    for (const std::string& name : assetsEndingIn(".mp3")) {
        page->run->engine().platform().loadSound(name);
    }
}

void warmPictures() {
    engine::Size size;
    for (const std::string& name : assetsEndingIn(".png")) {
        page->run->engine().platform().imageSize(name, size);
    }
}

// One browser frame call-back.
void step() {
    std::string error;
    switch (page->stage) {
        case Stage::Window: {
            platform::WebDef def;
            def.pageInput = &page->pageInput;
            if (!page->options.replay.empty()) {
                def.watching.on = true;
                def.watching.note = game::kWatchBackNote;
                def.watching.font = game::kWatchNoteText.font;
                def.watching.controls = &page->viewerControls;
            }
            page->backend = platform::createWebPlatform(def, error);
            if (!page->backend) return stop(error);
            page->stage = Stage::Renderer;
            return;
        }
        case Stage::Renderer:
            if (!page->backend->openRenderer(error)) return stop(error);
            page->stage = Stage::Audio;
            return;
        case Stage::Audio:
            page->backend->openAudio();
            page->stage = page->options.replay.empty() ? Stage::Engine : Stage::Viewer;
            return;
        case Stage::Viewer:
            if (makeViewer()) page->stage = Stage::Running;
            return;
        case Stage::Engine:
            if (makeEngine()) page->stage = Stage::Sounds;
            return;
        case Stage::Sounds:
            warmSounds();
            page->stage = Stage::Pictures;
            return;
        case Stage::Pictures:
            warmPictures();
            page->stage = Stage::Launch;
            return;
        case Stage::Launch: {
            app::Startup launched = app::launchRun(std::move(page->run), page->startup);
            if (carryOn(launched)) page->stage = Stage::Running;
            return;
        }
        case Stage::Running:
            break;
    }
    if (page->viewer) return stepViewer();
    // The frame drawn by an earlier call-back is on the screen now.
    if (page->firstFrameDrawn && !page->startedTold) {
        page->startedTold = true;
        platform::tellPage("started");
    }
    runner::Runner& runner = page->run->runner();
    const bool more = runner.step();
    if (runner.frame() > 0) page->firstFrameDrawn = true;
    if (!more) {
        emscripten_cancel_main_loop();
        runner.finish();
        // The game ended itself (its back key), or the run reached its frame limit (a replay's
        // own length, --frames).
        platform::tellPage(page->run->engine().ended() ? "ended" : "finished");
    }
}

// The saves are loaded: start-up goes on in the frame call-backs.
void start() {
    emscripten_set_main_loop(step, 0, 0);
}

}  // namespace

// The dump of the running game as JSON text (empty before the game has started). The text stays
// valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tilt_dump() {
    engine::Engine* shown = shownEngine();
    page->dumpText = shown != nullptr ? engine::dumpEngine(*shown).dump() : std::string();
    return page->dumpText.c_str();
}

// The page's back button: the game's back key at the next frame (the game ends itself, saving as
// it does). Nothing before the game has started.
extern "C" EMSCRIPTEN_KEEPALIVE void tilt_back() {
    if (page->run || page->viewer) page->pageInput.pressBack();
}

// Where a watched replay stands, as JSON: {"frame": F, "frames": N, "paused": true|false,
// "speed": X, "runs": R} (R: the runs made, one more for each seek back); empty when no replay
// is watched. The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tilt_viewer() {
    page->viewerText.clear();
    if (app::Viewer* v = page->viewer.get()) {
        page->viewerText = nlohmann::json{
            {"frame", v->frame()},
            {"frames", v->frames()},
            {"paused", v->paused()},
            {"speed", v->speed()},
            {"runs",
             v->runsMade()}}.dump();
    }
    return page->viewerText.c_str();
}

// The page's pause (its first back step during play on a touch screen): the game freezes at the
// next frame as when the page is hidden, and goes on at tilt_resume(), as when it is shown.
extern "C" EMSCRIPTEN_KEEPALIVE void tilt_pause() {
    if (page->run) page->pageInput.pause();
}

extern "C" EMSCRIPTEN_KEEPALIVE void tilt_resume() {
    if (page->run) page->pageInput.resume();
}

// The page's settings control: sound off or on, as the M key, at the next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void tilt_toggle_sound() {
    if (page->run) page->pageInput.toggleSound();
}

// The page's settings control: the colour-blind symbols on or off, as the S key, at the next
// frame.
extern "C" EMSCRIPTEN_KEEPALIVE void tilt_toggle_symbols() {
    if (page->run) page->pageInput.toggleSymbols();
}

// What the settings are now: 1 when the sound is on, plus 2 when the symbols are on; -1 before
// the game has started.
extern "C" EMSCRIPTEN_KEEPALIVE int tilt_settings() {
    if (!page->run) return -1;
    engine::Engine& engine = page->run->engine();
    return (engine.sound().muted() ? 0 : 1) + (engine.symbols() ? 2 : 0);
}

// The replay of the run so far, from launch (empty before the game has started). The text stays
// valid until the next call of this or tilt_last_lost_game().
extern "C" EMSCRIPTEN_KEEPALIVE const char* tilt_recording() {
    page->replayText = page->run ? page->run->recording() : std::string();
    return page->replayText.c_str();
}

// The replay of the last lost game (empty before the first loss). The text stays valid until the
// next call of this or tilt_recording().
extern "C" EMSCRIPTEN_KEEPALIVE const char* tilt_last_lost_game() {
    page->replayText = page->run ? page->run->lastLostGame() : std::string();
    return page->replayText.c_str();
}

// Puts a score server's ticket at hand for the next fresh game: it plays from `seed` and its
// replay names `token` (docs/scores.md, "Tickets"). A token of the wrong form is ignored.
extern "C" EMSCRIPTEN_KEEPALIVE void tilt_set_ticket(const char* token, unsigned seed) {
    if (token == nullptr || !runner::wellFormedTicket(token)) return;
    page->tickets.next = app::HostTicket{token, seed, ""};
}

// Puts a score server's daily ticket at hand for the next fresh game of a daily run: it plays
// the day `date` ("YYYY-MM-DD", the server's), from `seed`, its day's seed; its replay names
// `token`. A token or day of the wrong form is ignored.
extern "C" EMSCRIPTEN_KEEPALIVE void tilt_set_daily_ticket(const char* token, unsigned seed,
                                                           const char* date) {
    if (token == nullptr || !runner::wellFormedTicket(token)) return;
    if (date == nullptr || !game::wellFormedDate(date)) return;
    page->tickets.next = app::HostTicket{token, seed, date};
}

// 1 while a ticket is at hand for the next game, else 0.
extern "C" EMSCRIPTEN_KEEPALIVE int tilt_has_ticket() {
    return page->tickets.next ? 1 : 0;
}

int main(int argc, char** argv) {
    page = new Page();  // lives as long as the page
    std::string error;
    if (!runner::parseOptions(std::vector<std::string>(argv + 1, argv + argc), page->options,
                              error)) {
        std::fprintf(stderr, "tiltorbit: %s\n", error.c_str());
        return 2;
    }
    platform::mountSaves(start);
    return 0;  // the page keeps running; start() follows once the saves are loaded
}
