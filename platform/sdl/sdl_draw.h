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
//   Rectangles are filled as they are, blended by their fill's alpha.
// - Textures belong to the renderer they were made for: one Drawer per renderer, destroyed
//   before it. Pictures are read by asset name through the link's asset folder and loaded once
//   per file; label textures are re-rasterised only when
//   text, font or pixel size change, and dropped after a while unused.
// - A sprite is drawn from the variant of its picture that suits the target's density, pixels
//   per design unit (picture_variants.h: "name@2x.png" on a 2x screen), looked for once per
//   name; its quad is the command's size in design units whatever the variant, so only the
//   sharpness changes. On a 1x target every picture is its 1x file. A variant that is there but
//   cannot be read is logged once and the 1x file drawn instead.
// - A picture or font that cannot be read is logged once and skipped.
// - On a software renderer a turned sprite is drawn by TurnedPictures (turned_pictures.h): the
//   pixels SDL_RenderCopyExF gives, with the scaled picture made once and the turn computed only
//   where the picture is, and kept while the angle stays (the heptagon rests at one of seven
//   angles most of the time). Kept turns not drawn in the last two draws are let go, so a turn
//   in progress keeps one.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/platform.h"
#include "platform/sdl/viewport.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_FRect;
struct SDL_FPoint;

namespace platform {

class BackendLink;
class FontCache;
class TurnedPictures;

// How a Drawer draws; both shortcuts draw the same pixels (off only to measure what they save).
struct DrawOptions {
    // An opaque first fill is drawn by the clear (default on).
    bool fillByClear = true;
    // On a software renderer, turned sprites are turned by TurnedPictures (SDL's pixels, kept
    // while the angle stays) instead of by SDL on every draw (default on).
    bool ownTurns = true;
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
    // Turned pictures kept now, turns computed and draws from a kept turn so far (for checking
    // the cache); 0 when SDL turns them.
    std::size_t turnedPictures() const;
    int turnsComputed() const;
    int turnedCopies() const;

private:
    struct LabelTexture {
        SDL_Texture* texture = nullptr;
        int width = 0;   // pixels
        int height = 0;  // pixels
        long lastUsed = 0;
    };
    using LabelKey = std::tuple<std::string, int, std::string>;  // font asset, points, text
    // The texture to draw picture `name` from at `density` pixels per unit; null when it
    // cannot be read.
    SDL_Texture* picture(const std::string& name, float density);
    // The texture of the asset file `file`, loaded once; null (logged once) when it cannot be.
    SDL_Texture* pictureFile(const std::string& file);
    const LabelTexture* label(const engine::DrawCommand& c, float scale);
    void drawQuad(SDL_Texture* texture, float pixelWidth, float pixelHeight,
                  const engine::DrawCommand& c, const Viewport& v);
    void dropUnusedLabels();
    SDL_Renderer* renderer_;
    FontCache* fonts_;
    const BackendLink* link_;
    std::map<std::string, SDL_Texture*> pictures_;    // by file; null: could not be read (logged)
    std::map<std::string, std::vector<int>> scales_;  // by picture name: the scales it has
    std::map<LabelKey, LabelTexture> labels_;
    std::set<std::string> badFonts_;
    DrawOptions options_;
    // On a software renderer (turning a picture there is costly); else null.
    std::unique_ptr<TurnedPictures> turned_;
    long draws_ = 0;
    int rasterisations_ = 0;
};

}  // namespace platform
