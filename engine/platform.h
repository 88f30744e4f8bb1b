// The one narrow interface between the engine and a platform backend: input events in, frames
// of draw commands out, sounds, asset files by name (their bytes, texture sizes, text metrics),
// and where saved data lives. Backends implement it, each in its own folder of platform/ built
// as the build chooses (platform/backends.h lists them): headless (always; no window, frames back
// to back, screenshots with SDL's software renderer when the build has SDL), SDL2 (a window, an
// audio device), the browser's, and the template of a new one. The backend is chosen once at
// start-up.
//
// Assets are named, never given as file paths: "green.png", "physics/multiple.plist". Where a
// name is found (a folder, a bundle, an APK's assets, a browser's preloaded files) is the
// backend's business; the engine opens no file itself.
#pragma once

#include <string>
#include <vector>

#include "engine/persistence.h"
#include "engine/types.h"

namespace engine {

class Store;

// The keys and pad buttons that work a menu (InputEvent::Type::MenuKey): press the focused
// button, move the focus to the next or the previous one (Tab and Shift+Tab), or by direction.
enum class MenuKey { Press, Next, Previous, Up, Down, Left, Right };

// One input event, positions already in design units (origin bottom-left). Plain values only,
// so that an event can be recorded and played again.
struct InputEvent {
    enum class Type {
        TouchDown,      // a touch begins at `position`
        TouchUp,        // that touch ends at `position`
        KeyUp,          // a key is released (`key` is the platform's key code)
        Background,     // the app goes to the background
        Foreground,     // the app comes back
        Quit,           // the window was closed
        ToggleMute,     // the player asked for sound off, or back on (the desktop's M key)
        ToggleSymbols,  // the player asked for the colour-blind symbols, or to hide them (S)
        // A menu key (`menuKey`): the running scene's menu takes it (Menu's focus). Where no
        // menu takes it, Press, Left and Right are a tap (a touch down and up) at `position`,
        // the point the platform chose for that key; the others do nothing.
        MenuKey,
    };
    Type type = Type::TouchDown;
    Vec2 position;
    int touchId = 0;
    int key = 0;
    MenuKey menuKey = MenuKey::Press;  // MenuKey only
};

// One thing to draw, in design units. Sprites and labels are quads placed by their world
// transform: the anchor point sits at `position`, the quad is `size` scaled by (scaleX, scaleY),
// turned by `rotation` degrees clockwise about the anchor point. A rectangle (Rect) is `size`
// filled with `fill`, its anchor point at `position`, never turned or scaled (a platform's own
// overlays: the scenes draw none).
struct DrawCommand {
    enum class Kind { Fill, Sprite, Label, Rect };
    Kind kind = Kind::Sprite;
    std::string texture;  // Sprite: asset name
    std::string font;     // Label: asset name
    std::string text;     // Label
    float fontSize = 0.0f;
    Vec2 position;
    Vec2 anchor{0.5f, 0.5f};
    Size size;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotation = 0.0f;
    Color3 color;
    std::uint8_t opacity = 255;  // already multiplied down the tree
    Color4 fill;                 // Fill: the whole visible area; Rect: the rectangle
};

struct DrawList {
    Size visibleSize;                   // design units
    std::vector<DrawCommand> commands;  // back to front
};

struct TextMetrics {
    Size size;  // design units, for a font size given in design units
};

class Log;

// What the engine hands its backend when it takes it over (Platform::attach).
struct PlatformLink {
    // The engine's log (not owned); null: standard error. Every backend line goes here.
    Log* log = nullptr;
    // Folder of the asset files, for the backends that serve assets from one (the desktop's,
    // headless, the browser's preloaded files); every asset name is looked up below it. Empty:
    // the working folder.
    std::string assetsDir;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Called by the engine that owns the backend: once when it takes it (before anything else
    // is asked), and with an empty link when it goes. Until then backend lines go to standard
    // error and asset names are looked up below the working folder.
    virtual void attach(const PlatformLink& link) = 0;

    // Its row's name in the backend table: "sdl", "headless", ...
    virtual const char* name() const = 0;
    // Drawable size in pixels.
    virtual Size screenPixels() const = 0;
    // Appends the events that arrived since the last call, in order, mapped from pixels to
    // design units for the visible area `visible` (fixed height).
    virtual void pollInput(std::vector<InputEvent>& out, const Size& visible) = 0;
    // Whether frames are drawn every frame (a window) or only on request (headless).
    virtual bool drawsEveryFrame() const = 0;
    // Draws and shows one frame.
    virtual void present(const DrawList& frame) = 0;
    // Draws `frame` with the software renderer and writes it as a PNG; false on failure (logged
    // by the caller).
    virtual bool screenshot(const DrawList& frame, const std::string& pngPath) = 0;
    // Waits until the next frame is due (the window paces to the display; headless returns at
    // once). Returns how many game frames are due now (0, 1, or more after a short stall, capped).
    virtual int waitForFrames() = 0;

    // Asset files, by name below the platform's asset folder or bundle ("green.png",
    // "physics/multiple.plist", "symbols/green.png").
    // Whether the asset `name` exists.
    virtual bool hasAsset(const std::string& name) const = 0;
    // The whole content of the asset `name`; false (and `bytes` empty) when it cannot be read.
    virtual bool readAsset(const std::string& name, std::string& bytes) = 0;
    // Pixel size of the image asset `name`; false when it cannot be read.
    virtual bool imageSize(const std::string& name, Size& out) = 0;
    // Extent of `text` in the font asset `font` at `fontSize` design units; false when the font
    // cannot be read.
    virtual bool measureText(const std::string& font, float fontSize, const std::string& text,
                             TextMetrics& out) = 0;

    // Sound, by asset name. loadSound is false when it cannot be decoded or there is no device.
    virtual bool loadSound(const std::string& name) = 0;
    virtual void playSound(const std::string& name, bool loop, float pitch, float pan,
                           float gain) = 0;
    virtual void pauseSounds() = 0;
    virtual void resumeSounds() = 0;

    // Saved data: where the store's file is read and atomically replaced. Owned by the platform,
    // alive as long as it is.
    virtual Persistence& persistence() = 0;

    // A message the game sent to its host (`json`, the compact text the host receives), with the
    // saved records for a host that shows them (read only, valid for the call). A platform with a
    // host of its own answers it (the desktop shows what the request would open); the default
    // does nothing. Never changes what the game does.
    virtual void hostMessage(const std::string& json, const Store& saved) {
        (void)json;
        (void)saved;
    }
};

}  // namespace engine
