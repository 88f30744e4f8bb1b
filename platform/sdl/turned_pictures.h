// Turned pictures for SDL's software renderer, drawn with exactly the pixels that
// SDL_RenderCopyExF gives there, at a fraction of its cost.
//
// SDL's software renderer turns a picture on every draw: it scales it to the drawn size, turns
// the whole bounding square pixel by pixel (bilinear, in 16.16 fixed point) into a new surface,
// and blends that onto the target. Here the scaled picture is made once by SDL itself (the
// renderer scales it into a target texture) and kept; the turn is SDL's own arithmetic
// (SDL2's src/render/software/SDL_rotate.c, transformSurfaceRGBA with smoothing) done only where
// the result can be non-zero, into a kept texture; and the blend is SDL's own, a plain copy of
// that texture. The turned picture stays while the angle does, so a picture at rest is turned
// once.
//
// Invariants:
// - The pixels drawn are those of SDL_RenderCopyExF(renderer, texture, nullptr, &dst, angle,
//   &centre, flip) on the same target, byte for byte: the scaled picture is SDL's, the turned
//   one is computed with SDL's integer and double arithmetic in SDL's order (this file is built
//   with floating-point contraction off), pixels left out are exactly those SDL leaves at zero,
//   and the final copy goes through the same blitter (same source format, blend mode and colour
//   and alpha modulation, same rectangle on the target).
// - Cases SDL handles another way are left to SDL (draw() answers false): a renderer that is
//   not software, a scaled renderer, a picture not blended, nearest-pixel scaling, angles that
//   are whole quarter turns, and pictures under 2 x 2 pixels.
// - A texture handed to draw() must be forgotten (forget()) before it is destroyed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_FRect;
struct SDL_FPoint;

namespace platform {

class TurnedPictures {
public:
    // Draws on `renderer` (not owned), which must be a software renderer that can draw into
    // textures.
    explicit TurnedPictures(SDL_Renderer* renderer);
    ~TurnedPictures();
    TurnedPictures(const TurnedPictures&) = delete;
    TurnedPictures& operator=(const TurnedPictures&) = delete;

    // Draws `texture` as SDL_RenderCopyExF(renderer, texture, nullptr, &dst, angle, &centre,
    // flip) would, with its current colour and alpha modulation; false (nothing drawn) when the
    // case is left to SDL.
    bool draw(SDL_Texture* texture, const SDL_FRect& dst, const SDL_FPoint& centre, double angle,
              int flip);
    // Ends a frame: what was not drawn in the last `keepFrames` frames is let go (scaled
    // pictures after `keepScaledFrames`, as making one costs a few milliseconds).
    void endFrame(long keepFrames = 2, long keepScaledFrames = 600);
    // Forgets everything made from `texture` (before it is destroyed).
    void forget(SDL_Texture* texture);

    // Turned pictures kept now; turns computed and draws from a kept turn so far.
    std::size_t kept() const { return turns_.size(); }
    int turnsComputed() const { return computed_; }
    int keptDraws() const { return reused_; }

private:
    struct Source;
    struct Turn;
    // Picture and drawn size in pixels.
    using SourceKey = std::tuple<SDL_Texture*, int, int>;
    // Picture, drawn size, centre of the turn (pixels from the drawn rectangle's top-left),
    // mirroring.
    using TurnKey = std::tuple<SDL_Texture*, int, int, float, float, int>;

    Source* source(SDL_Texture* texture, int w, int h);
    // Computes `t` anew for `angle`; false when its texture cannot be written.
    bool turn(Turn& t, const Source& s, const SDL_FPoint& centre, double angle, int flip);

    SDL_Renderer* renderer_;
    std::map<SourceKey, std::unique_ptr<Source>> sources_;
    std::map<TurnKey, std::unique_ptr<Turn>> turns_;
    long frame_ = 0;
    int computed_ = 0;
    int reused_ = 0;
};

}  // namespace platform
