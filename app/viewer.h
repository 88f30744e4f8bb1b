// The replay viewer: a replay watched as a video is, with play and pause, five speeds, a
// position to drag, jumps of five seconds and frame steps (the display's bar and keys,
// platform/viewer_controls.h). The desktop's loop and the browser's step the same viewer, one
// display frame at a time.
//
// Invariants:
// - Each run the viewer makes is a run of the replay through the one start-up (app/startup.h),
//   over a ViewerScreen (app/viewer_screen.h) of the one display it keeps for its whole life.
// - Playing runs the speed times the display's frames (0.25x: one game frame every fourth
//   display frame), carrying the remainder, so no frame is skipped or run twice.
// - A seek runs headless: the frames up to the target back to back, nothing drawn or heard,
//   then the frame is shown at once. Seeking back throws the run away and plays a fresh one from
//   the replay's start (a new game state and engine: nothing of the run left is kept); seeking
//   forward goes on from the current frame. So the frame shown after a seek is the frame playing
//   to it shows, and its dump and screenshot are the same.
// - A frame step pauses. A seek or step onto the last frame shows it, paused or not; playing on
//   from the last frame ends the watch, as playing to it does. The player's way out (the back
//   key) and closing the display end it at once.
// - The bar shows where the watch stands after every request, before the frame is shown.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/viewer_screen.h"
#include "engine/platform.h"
#include "platform/viewer_controls.h"
#include "runner/options.h"

namespace app {

// How a viewer is made.
struct ViewerDef {
    // The start-up of one run of the replay, asked once a run. The first run's backend (its
    // `backend`, `openBackendFor` or `openBackend`) is the viewer's display; later runs' are not
    // asked. Required.
    std::function<StartupDef()> startup;
    // The requests of the display's bar and keys, and what the bar shows (not owned; it
    // outlives the viewer). Null (the default): none (headless, the tests).
    platform::ViewerControls* controls = nullptr;
    // End the watch once the first seek is done (--seek headless: the run's outputs are of that
    // frame). Default off.
    bool stopAtSeek = false;
};

class Viewer;

// A viewer made, or why not (StartupFailure, as startUp says it).
struct ViewerStartup {
    std::unique_ptr<Viewer> viewer;
    StartupFailure failure = StartupFailure::None;
    std::string error;
};

// Makes the viewer of the replay `options.replay` and its first run, then goes to --seek (its
// frame, at 60 a second) and takes --speed, playing. Later runs play the text the first one read.
ViewerStartup openViewer(const runner::Options& options, ViewerDef def);

class Viewer {
public:
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    // One display frame: waits for the display, reads its input and the bar's requests, runs the
    // frames the speed gives, shows the frame. Returns whether the watch goes on.
    bool step();
    // Ends the watch: the run's final dump and screenshot, its files checked; the exit code
    // (Runner::finish).
    int finish();

    // Goes to `frame` (clamped to 0 .. frames()) as a seek does.
    void seek(long frame);
    // Where the watch stands: frames run from the replay's start.
    long frame() const;
    // The replay's frames.
    long frames() const { return frames_; }
    bool paused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    // The speed, one of runner::kReplaySpeeds.
    double speed() const { return runner::kReplaySpeeds[speed_]; }
    // The run shown now (another one after each seek back).
    GameRun& run() { return *run_; }
    // Runs made so far (the first, and one for each seek back).
    int runsMade() const { return runsMade_; }

    // As GameRun's: whether closing the display ended the watch; whether the player ended it
    // before the replay's end (then what it played to says nothing of its claim); why what the
    // run played to does not match the replay's claim.
    bool closed() const { return closed_; }
    bool stoppedByPlayer() const { return stopped_; }
    // The claim is judged only of a run that reached the replay's end.
    std::string replayClaim() const;

private:
    friend ViewerStartup openViewer(const runner::Options& options, ViewerDef def);
    Viewer() = default;
    // A fresh run from the replay's start, in place of the one there is.
    Startup makeRun();
    // Runs `n` frames back to back (fewer when the run ends first).
    void advance(long n);
    void apply(const platform::ViewerRequest& request);
    void show();
    bool atEnd() const;

    runner::Options options_;
    ViewerDef def_;
    std::optional<std::string> replayText_;
    // Declared before the run, which shows through it and so goes first.
    std::unique_ptr<engine::Platform> display_;
    ViewerScreen* screen_ = nullptr;  // the run's, owned by its engine
    std::unique_ptr<GameRun> run_;
    std::vector<engine::InputEvent> input_;
    long frames_ = 0;
    bool paused_ = false;
    int speed_ = 2;  // index in runner::kReplaySpeeds
    long owedQuarters_ = 0;
    bool over_ = false;
    bool closed_ = false;
    bool stopped_ = false;
    int runsMade_ = 0;
};

}  // namespace app
