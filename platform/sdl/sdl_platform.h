// The windowed backend over SDL2: a resizable portrait window, drawing through the one drawing
// path each frame, pacing to 60 game frames a second, touch/mouse/key/lifecycle input, and sound
// effects through SDL_mixer.
//
// Invariants:
// - The drawable size (SDL_GetRendererOutputSize; real pixels on HiDPI screens) is the pixel
//   size for the mapping, for drawing and for label rasterisation; drawing and input map with the
//   same Viewport, built from the layout width the engine reports.
// - Input is translated by InputTranslator (sdl_input.h): one touch at a time, lifecycle events
//   once per transition (focus included), the desktop key map; F11 and Alt+Enter toggle
//   fullscreen (the desktop's own size, no mode change).
// - The window never gets narrower than the heptagon picture at the current height (the
//   fixed-height mapping), nor lower than kMinWindowHeight; the minimum follows the height on
//   every resize; it is set when the engine attaches (and so tells where the pictures are).
//   It is left alone in fullscreen and while the window comes back from it: SDL's X11 driver
//   resizes and moves the window to the size it last knew whenever the minimum is set, and
//   until the window manager has put the window back that is the screen's size.
// - Game controllers are opened as they are plugged in and closed as they go (Gamepads); their
//   buttons go through the same InputTranslator as the keys.
// - Host messages go to the DesktopHost (desktop_host.h): its card is drawn over the game in the
//   window and in the window's screenshots, and its frames count down per presented frame.
// - Without an audio device the game runs silently after one plain line; the audio libraries'
//   own messages while the device is looked for are kept off the terminal.
// - With WindowDef::framePixels the engine sees a screen of that size: every frame is drawn at
//   it and scaled into the window, letterboxed (SDL's logical size), whatever the window's size.
// - While watching (WindowDef::watching) the viewer's bar is drawn over every frame the window
//   presents, never into a screenshot, and the keys and pointer work the viewer only.
// - With WindowDef::keptWindow the window outlives the backend: the next backend takes it as it
//   is (size, place, fullscreen), so runs one after the other never move or resize it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/platform.h"
#include "platform/backend_defs.h"
#include "platform/backend_link.h"
#include "platform/global_top.h"
#include "platform/sdl/desktop_host.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/gamepads.h"
#include "platform/sdl/sdl_assets.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/software_canvas.h"
#include "platform/sdl/watching_input.h"

struct SDL_Window;
struct SDL_Renderer;
struct Mix_Chunk;

namespace platform {

class Drawer;

// How to create the windowed backend.
struct WindowDef {
    // Window title.
    std::string title = "tiltorbit";
    // Window size in pixels; 0 x 0 (the default) fits a portrait window to the display.
    engine::Size pixels{0, 0};
    // PNG file of the window's icon; empty (the default): the desktop's own icon. A file that
    // cannot be read is logged once and the window opens without it.
    std::string iconFile{};
    // Whether the backend opens in steps: create() then opens only the window, and the owner
    // calls SdlPlatform::openRenderer() and openAudio() before the engine exists (the browser,
    // one frame call-back each). Default false: create() opens all three.
    bool inSteps = false;
    // Where the leaderboard card finds the global list; unset (the default): the local scores.
    GlobalTopSource globalTop{};
    // Where it finds the day's list in a daily run; unset (the default): not a daily run.
    DailyTopSource dailyTop{};
    // What became of the player's games at that server, for the card to say; unset (the
    // default): the card says nothing of it.
    ScoreStatusSource scoreStatus{};
    // Asked for the game of a global row the player chose to watch (DesktopHostDef::watch); null
    // (the default): rows cannot be chosen.
    std::function<void(const GlobalEntry& entry)> watch{};
    // Why that game could not be fetched, once (DesktopHostDef::watchFailure); null: never.
    std::function<std::string()> watchFailure{};
    // Frames of this many pixels, scaled into the window and letterboxed (BackendDef::
    // framePixels); 0 x 0 (the default): the window's drawable size.
    engine::Size framePixels{0, 0};
    // Whether, and how, the window watches a game (BackendDef::watching); default not.
    WatchingDef watching{};
    // Where the window is left when the backend goes and taken from when it opens
    // (BackendDef::keptWindow); null (the default): it closes with the backend.
    std::unique_ptr<KeptWindow>* keptWindow = nullptr;
};

// The windowed backend; null, with a one-line reason in `error`, when no window can be opened
// (no display). `persistence` null: POSIX files.
std::unique_ptr<engine::Platform> createSdlPlatform(
    const WindowDef& def, std::string& error,
    std::unique_ptr<engine::Persistence> persistence = nullptr);

class SdlPlatform : public engine::Platform {
public:
    // Use create(); the constructor leaves a half-made backend when SDL fails.
    // `persistence` null: POSIX files.
    static std::unique_ptr<SdlPlatform> create(
        const WindowDef& def, std::string& error,
        std::unique_ptr<engine::Persistence> persistence = nullptr);
    ~SdlPlatform() override;

    const char* name() const override { return "sdl"; }
    engine::Size screenPixels() const override;
    void pollInput(std::vector<engine::InputEvent>& out, const engine::Size& visible) override;
    bool drawsEveryFrame() const override { return true; }
    void present(const engine::DrawList& frame) override;
    bool screenshot(const engine::DrawList& frame, const std::string& pngPath) override;
    int waitForFrames() override;

    // Assets are files below the engine's asset folder (the link's).
    bool hasAsset(const std::string& name) const override { return assets_.has(name); }
    bool readAsset(const std::string& name, std::string& bytes) override {
        return assets_.read(name, bytes);
    }
    bool imageSize(const std::string& name, engine::Size& out) override;
    bool measureText(const std::string& font, float fontSize, const std::string& text,
                     engine::TextMetrics& out) override;

    // Sounds are decoded from the asset's bytes once (SDL_mixer reads MP3 and WAV).
    bool loadSound(const std::string& name) override;
    void playSound(const std::string& name, bool loop, float pitch, float pan, float gain) override;
    void pauseSounds() override;
    void resumeSounds() override;

    engine::Persistence& persistence() override { return *persistence_; }
    void attach(const engine::PlatformLink& link) override;

    void hostMessage(const std::string& json, const engine::Store& saved) override;

    // Game controllers open now.
    int gamepads() const { return pads_ ? pads_->count() : 0; }

    // The lowest window height the minimum size allows, in window points.
    static constexpr int kMinWindowHeight = 320;

    // The steps of WindowDef::inSteps, in this order, once each, before the engine exists.
    // openRenderer: false, with a one-line reason in `error`, when nothing can draw in the
    // window. openAudio: without an audio device the game runs silently after one plain line.
    bool openRenderer(std::string& error);
    void openAudio();

private:
    SdlPlatform();
    bool open(const WindowDef& def, std::string& error);
    // Takes the window (and renderer) a backend before this one left in `kept`; false when
    // there is none.
    bool takeKeptWindow(std::unique_ptr<KeptWindow>* kept);
    // While watching: the viewer's keys and bar ask the controls, the back key's release is the
    // back key, closing is Quit (WatchingInput).
    void pollWatching(std::vector<engine::InputEvent>& out, const engine::Size& visible);
    // Gives the window the picture in `pngPath` as its icon; logs a file it cannot read.
    void setIcon(const std::string& pngPath);
    // Starts SDL's game controllers (pads plugged in already arrive at the first poll).
    void openPads();
    // The window's minimum size for the current height (see the invariants).
    void updateMinimumSize();
    void toggleFullscreen();
    // Whether the window is still coming back from fullscreen (see the invariants): its size is
    // still the one it had in fullscreen.
    bool restoringFromFullscreen();
    // The frame as the player sees it: the game's, with the host's card over it when one shows,
    // and the viewer's bar while watching when `bar` (the window; never a screenshot).
    const engine::DrawList& withOverlays(const engine::DrawList& frame, bool bar);
    Mix_Chunk* chunk(const std::string& name);

    // Declared first so the link and the fonts outlive the drawer and the canvas.
    BackendLink link_;
    AssetReader assets_;
    SoftwareCanvas canvas_;
    bool sdlStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Drawer> drawer_;
    std::unique_ptr<FramePacer> pacer_;

    InputTranslator input_;
    std::unique_ptr<Gamepads> pads_;
    DesktopHost host_;
    engine::DrawList framed_;         // the game's frame plus the host's card, while one shows
    engine::Size framePixels_{0, 0};  // WindowDef::framePixels
    WatchingDef watching_;
    WatchingInput watchingInput_;
    std::unique_ptr<KeptWindow>* keptWindow_ = nullptr;
    bool tookWindow_ = false;     // the window came from keptWindow_
    float heptagonUnits_ = 0.0f;  // the heptagon picture's width, design units; 0: unknown
    // Sizes in points as SDL reports them: before going fullscreen, and in fullscreen when
    // leaving it; whether the window manager has yet to give the window its size back.
    struct Points {
        int w = 0;
        int h = 0;
    };
    Points windowed_;
    Points fullscreen_;
    bool restoring_ = false;

    // Sound.
    bool audio_ = false;
    bool pitchLogged_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> badSounds_;

    std::unique_ptr<engine::Persistence> persistence_;
};

}  // namespace platform
