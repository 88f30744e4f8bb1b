// The windowed backend over SDL2: a resizable portrait window, drawing through the one drawing
// path each frame, pacing to 60 game frames a second, touch/mouse/key/lifecycle input, and sound
// effects through SDL_mixer.
//
// Invariants:
// - The drawable size (SDL_GetRendererOutputSize; real pixels on HiDPI screens) is the pixel
//   size for the mapping, for drawing and for label rasterisation; drawing and input map with the
//   same Viewport, built from the layout width the engine reports.
// - Input is translated by InputTranslator (sdl_input.h): one touch at a time, lifecycle events
//   once per transition.
// - Without an audio device the game runs silently: one log line, loadSound answers false.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/platform.h"
#include "platform/backend_link.h"
#include "platform/backends.h"
#include "platform/frame_pacer.h"
#include "platform/sdl_assets.h"
#include "platform/sdl_input.h"
#include "platform/software_canvas.h"

struct SDL_Window;
struct SDL_Renderer;
struct Mix_Chunk;

namespace platform {

class Drawer;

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

    bool fileExists(const std::string& path) const override { return assets_.fileExists(path); }
    bool imageSize(const std::string& path, engine::Size& out) override;
    bool measureText(const std::string& fontPath, float fontSize, const std::string& text,
                     engine::TextMetrics& out) override;

    bool loadSound(const std::string& path) override;
    void playSound(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void pauseSounds() override;
    void resumeSounds() override;

    engine::Persistence& persistence() override { return *persistence_; }
    void attach(const engine::PlatformLink& link) override { link_.attach(link); }

private:
    SdlPlatform();
    bool open(const WindowDef& def, std::string& error);
    // Gives the window the picture in `pngPath` as its icon; logs a file it cannot read.
    void setIcon(const std::string& pngPath);
    void openAudio();
    Mix_Chunk* chunk(const std::string& path);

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

    // Sound.
    bool audio_ = false;
    bool pitchLogged_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> badSounds_;

    std::unique_ptr<engine::Persistence> persistence_;
};

}  // namespace platform
