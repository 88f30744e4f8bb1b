// The starting point for a new backend: every call of engine::Platform, each doing nothing, with
// what a real one has to do written next to it. Copy this folder, rename it (files, class, name,
// factories, the target in its CMakeLists.txt), fill the calls in, give it an option and a block
// in platform/CMakeLists.txt and a row in the backend table (platform/backends.cpp), and an entry
// point if it does not start from app/main.cpp (docs/architecture.md, "Adding a platform").
//
// As it stands it opens no window, draws nothing, plays nothing, serves no asset and says one
// frame is due on every wait: a game runs on it blind. The backend table lists it as never
// opening, so no run picks it; it is built (TILT_TEMPLATE_BACKEND, on by default) so that it
// always matches the interface.
#pragma once

#include <memory>
#include <string>

#include "engine/platform.h"
#include "platform/backend_defs.h"
#include "platform/backend_link.h"

namespace platform {

class TemplatePlatform : public engine::Platform {
public:
    explicit TemplatePlatform(const BackendDef& def);

    // Names the backend in logs; the same name as its row in the backend table.
    const char* name() const override { return "template"; }
    // The drawable size in pixels, read again after every resize.
    engine::Size screenPixels() const override { return pixels_; }
    // The events since the last call, mapped from pixels to design units for `visible` (see
    // platform/sdl/viewport.h for the fixed-height mapping the other backends share).
    void pollInput(std::vector<engine::InputEvent>& out, const engine::Size& visible) override;
    // True where a screen shows every frame.
    bool drawsEveryFrame() const override { return false; }
    // Draws the list back to front and shows it (platform/sdl/sdl_draw.h draws onto any SDL
    // renderer).
    void present(const engine::DrawList& frame) override;
    // Writes the frame as a PNG; false when the file is not complete (check the close too).
    bool screenshot(const engine::DrawList& frame, const std::string& pngPath) override;
    // How many 1/60 s frames are due now. A desktop sleeps to the display; a browser answers
    // from its call-back's clock (0, 1 or 2) and never sleeps (platform/sdl/frame_pacer.h counts).
    int waitForFrames() override { return 1; }

    // Assets, by name ("green.png", "physics/multiple.plist"), from wherever this platform keeps
    // them: a folder of files (platform/posix/asset_folder.h, what link_.assets() serves from
    // the engine's asset folder), an app bundle's resources (NSBundle's resource path, then the
    // same folder reader), an APK's assets (AAssetManager_open with the name, AAsset_getBuffer),
    // or a browser's preloaded files (a folder in its file system). Names never leave the
    // assets: refuse a ".." component or a leading '/', as AssetFolder does.
    bool hasAsset(const std::string& name) const override;
    bool readAsset(const std::string& name, std::string& bytes) override;
    // The picture's size, decoded from readAsset's bytes (IMG_Load_RW on them with SDL_image).
    bool imageSize(const std::string& name, engine::Size& out) override;
    // The text's extent in the font asset, opened from its bytes (TTF_OpenFontRW; keep the bytes
    // alive while the font is open), at `fontSize` design units.
    bool measureText(const std::string& font, float fontSize, const std::string& text,
                     engine::TextMetrics& out) override;

    // Sound, by asset name, decoded from its bytes (Mix_LoadWAV_RW): false from loadSound when
    // it cannot be decoded or there is no device.
    bool loadSound(const std::string& name) override;
    void playSound(const std::string& name, bool loop, float pitch, float pan, float gain) override;
    void pauseSounds() override {}
    void resumeSounds() override {}

    // Saved data: plain files here; a platform without them brings its own engine::Persistence.
    engine::Persistence& persistence() override { return *persistence_; }
    // The engine's log and asset folder, kept until the next attach: write every log line
    // through link_.log(); a platform that keeps its assets as files serves them with
    // link_.assets().
    void attach(const engine::PlatformLink& link) override { link_.attach(link); }

private:
    engine::Size pixels_;
    BackendLink link_;
    std::unique_ptr<engine::Persistence> persistence_;
};

// The table's view of the backend: it never opens (see above).
bool templateCanOpen();
// Never null.
std::unique_ptr<engine::Platform> createTemplatePlatform(const BackendDef& def, std::string& error);

}  // namespace platform
