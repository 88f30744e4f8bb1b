// The one drawing path from a frame of draw commands to an SDL_Renderer, used by the window and
// by screenshots (the software renderer on a surface).
//
// Invariants:
// - Design units (y up) become pixels (y down) only through the Viewport (viewport.h), so
//   drawing and input agree.
// - The target is first cleared white (bars beside the layout stay white), then the commands
//   are drawn in order, back to front, with alpha blending. An opaque fill first in the frame
//   that is white or covers the whole target is the clear itself (same pixels, one pass less).
// - Sprites: the anchor point sits at the command's position, the quad is the content size times
//   the scale, turned clockwise on screen by the rotation about the anchor point; colour is a
//   colour mod, opacity an alpha mod. Labels likewise, their text rasterised (in white, tinted by
//   the colour mod) at the real pixel size, font size x pixels per unit, so text stays crisp.
// - Textures belong to the renderer they were made for: one Drawer per renderer, destroyed
//   before it. Pictures are read by asset name through the link's asset folder and loaded once
//   per name; label textures are re-rasterised only when
//   text, font or pixel size change, and dropped after a while unused.
// - A picture or font that cannot be read is logged once and skipped.
// - On a software renderer a turned sprite drawn exactly as in the draw before (same picture,
//   pixel rectangle, anchor, angle and mirroring) is copied from a kept texture of the turned
//   picture instead of being turned again: the same pixels, a fraction of the cost. The heptagon
//   rests at one of seven angles most of the time. Kept pictures not drawn in the last two
//   draws are destroyed, so a turn in progress keeps at most a few.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "engine/platform.h"
#include "platform/sdl/viewport.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_FRect;
struct SDL_FPoint;

namespace platform {

class BackendLink;
class FontCache;

// How a Drawer draws; both shortcuts draw the same pixels (off only to measure what they save).
struct DrawOptions {
    // An opaque first fill is drawn by the clear (default on).
    bool fillByClear = true;
    // On a software renderer, a turned sprite drawn as in the draw before is copied from a kept
    // turned picture (default on).
    bool keepTurnedPictures = true;
};

class Drawer {
public:
    // Draws on `renderer` (not owned), with fonts from `fonts` (not owned, reading the same
    // folder); pictures are read by asset name from `link`'s asset folder, and failures logged
    // through it (not owned; null: the working folder, lines go to standard error).
    Drawer(SDL_Renderer* renderer, FontCache* fonts, const BackendLink* link = nullptr,
           const DrawOptions& options = {});
    ~Drawer();
    Drawer(const Drawer&) = delete;
    Drawer& operator=(const Drawer&) = delete;

    // Draws `frame` into a target of `pixels`; does not present. The layout width is the
    // frame's visible width.
    void draw(const engine::DrawList& frame, engine::Size pixels);

    // Label textures alive now (for checking that the cache neither leaks nor thrashes).
    std::size_t labelTextures() const { return labels_.size(); }
    // Label rasterisations done so far.
    int labelRasterisations() const { return rasterisations_; }
    // Turned pictures kept now, and copies drawn from them so far (for checking the cache).
    std::size_t turnedPictures() const;
    int turnedCopies() const { return turnedCopies_; }

private:
    struct LabelTexture {
        SDL_Texture* texture = nullptr;
        int width = 0;   // pixels
        int height = 0;  // pixels
        long lastUsed = 0;
    };
    using LabelKey = std::tuple<std::string, int, std::string>;  // font asset, points, text
    // A turned sprite as the renderer gets it: picture, destination rectangle (x, y, w, h,
    // pixels), anchor (x, y, pixels from the rectangle's top-left), angle, mirroring.
    using TurnedKey =
        std::tuple<SDL_Texture*, float, float, float, float, float, float, double, int>;
    struct TurnedPicture {
        SDL_Texture* texture = nullptr;  // null until it was drawn twice in a row
        int x = 0;                       // where the kept texture's top-left goes, pixels
        int y = 0;
        int side = 0;  // the kept texture is side x side pixels
        long lastUsed = 0;
    };

    SDL_Texture* picture(const std::string& name);
    const LabelTexture* label(const engine::DrawCommand& c, float scale);
    void drawQuad(SDL_Texture* texture, float pixelWidth, float pixelHeight,
                  const engine::DrawCommand& c, const Viewport& v);
    void dropUnusedLabels();
    // Draws `texture` turned from its kept picture when it was drawn the same way last time;
    // false when it must be drawn directly.
    bool drawTurnedFromCache(SDL_Texture* texture, const SDL_FRect& dst, const SDL_FPoint& centre,
                             double angle, int flip);
    bool keepTurned(TurnedPicture& kept, SDL_Texture* texture, const SDL_FRect& dst,
                    const SDL_FPoint& centre, double angle, int flip);
    void dropUnusedTurned();

    SDL_Renderer* renderer_;
    FontCache* fonts_;
    const BackendLink* link_;
    std::map<std::string, SDL_Texture*> pictures_;  // null: could not be read (logged)
    std::map<LabelKey, LabelTexture> labels_;
    std::set<std::string> badFonts_;
    std::map<TurnedKey, TurnedPicture> turned_;
    DrawOptions options_;
    bool software_ = false;  // the renderer draws on the CPU: turning a picture is costly
    long draws_ = 0;
    int rasterisations_ = 0;
    int turnedCopies_ = 0;
};

}  // namespace platform
