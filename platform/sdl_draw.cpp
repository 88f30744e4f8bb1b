/*
 * Draws a frame by walking its command list in order, so later commands cover earlier ones. Fills
 * go straight to the renderer, while sprites and labels first get a texture from a cache and then
 * share one routine that places, mirrors, tints and turns it. Pictures stay cached until the
 * drawer is destroyed; labels carry the number of the draw that last used them and are dropped
 * once that is too old.
 */
#include "platform/sdl_draw.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>

#include "platform/backend_link.h"
#include "platform/sdl_assets.h"

namespace platform {

namespace {

// Label textures unused for this many draws are destroyed (about two seconds in a window).
constexpr long kLabelKeepDraws = 120;

// For a drawer made without a link: names are file paths, lines go to standard error.
const BackendLink kUnattached;

}  // namespace

// link_ is never null after this, so the other methods use it unchecked. The destructor frees none
// of the three pointers.
Drawer::Drawer(SDL_Renderer* renderer, FontCache* fonts, const BackendLink* link)
    : renderer_(renderer), fonts_(fonts), link_(link != nullptr ? link : &kUnattached) {}

// SDL_DestroyRenderer frees a renderer's textures as well, so the drawer must be destroyed before
// its renderer.
Drawer::~Drawer() {
    for (auto& entry : pictures_) {
        if (entry.second != nullptr) SDL_DestroyTexture(entry.second);
    }
    for (auto& entry : labels_) SDL_DestroyTexture(entry.second.texture);
}

SDL_Texture* Drawer::picture(const std::string& name) {
    auto it = pictures_.find(name);
    if (it != pictures_.end()) return it->second;
    // Smooth scaling and rotation; the hint is read when a texture is created.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    const std::string path = link_->assetFile(name);
    SDL_Texture* t = IMG_LoadTexture(renderer_, path.c_str());
    if (t == nullptr) {
        link_->log("draw: cannot load picture " + name + " (" + IMG_GetError() + ")");
    } else {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    // A failed load is stored as null too, so a missing picture is tried and logged once instead
    // of on every frame.
    pictures_.emplace(name, t);
    return t;
}

const Drawer::LabelTexture* Drawer::label(const engine::DrawCommand& c, float scale) {
    if (c.text.empty() || badFonts_.count(c.font) != 0) return nullptr;
    // The size is in real pixels to keep text sharp: font size 24 at scale 1.5 asks for 36. It is
    // part of the key, so a resize can rasterise the same text again.
    const int points = std::max(1, static_cast<int>(std::lround(c.fontSize * scale)));
    const LabelKey key{c.font, points, c.text};
    auto it = labels_.find(key);
    if (it == labels_.end()) {
        TTF_Font* font = fonts_->font(link_->assetFile(c.font), points);
        if (font == nullptr) {
            // Marks the font as bad at every size, so later labels in it return early without
            // another log line.
            badFonts_.insert(c.font);
            link_->log("draw: cannot open font " + c.font);
            return nullptr;
        }
        // Rendered in white because colour modulation multiplies: drawQuad can tint it to any
        // colour, and the key needs no colour.
        SDL_Surface* s =
            TTF_RenderUTF8_Blended(font, c.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (s == nullptr) return nullptr;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        LabelTexture lt;
        lt.texture = SDL_CreateTextureFromSurface(renderer_, s);
        lt.width = s->w;
        lt.height = s->h;
        SDL_FreeSurface(s);
        if (lt.texture == nullptr) return nullptr;
        SDL_SetTextureBlendMode(lt.texture, SDL_BLENDMODE_BLEND);
        ++rasterisations_;
        it = labels_.emplace(key, lt).first;
    }
    it->second.lastUsed = draws_;
    return &it->second;
}

void Drawer::drawQuad(SDL_Texture* texture, float pixelWidth, float pixelHeight,
                      const engine::DrawCommand& c, const Viewport& v) {
    // A negative scale mirrors the quad about the anchor point.
    const float w = pixelWidth * std::fabs(c.scaleX);
    const float h = pixelHeight * std::fabs(c.scaleY);
    if (w <= 0.0f || h <= 0.0f) return;
    int flip = SDL_FLIP_NONE;
    float ax = c.anchor.x;
    float ay = c.anchor.y;
    // SDL mirrors the picture inside its rectangle, so the anchor has to change sides to stay on
    // the same picture point. With width 100 and anchor 0.25, the centre moves from 25 to 75
    // pixels.
    if (c.scaleX < 0.0f) {
        flip |= SDL_FLIP_HORIZONTAL;
        ax = 1.0f - ax;
    }
    if (c.scaleY < 0.0f) {
        flip |= SDL_FLIP_VERTICAL;
        ay = 1.0f - ay;
    }
    const engine::Vec2 p = designToPixel(v, c.position);
    // The anchor point measured from the quad's top-left corner, pixels, y down.
    const SDL_FPoint centre{ax * w, (1.0f - ay) * h};
    const SDL_FRect dst{p.x - centre.x, p.y - centre.y, w, h};
    // Set on every draw, since commands sharing a cached texture may differ in colour and opacity.
    SDL_SetTextureColorMod(texture, c.color.r, c.color.g, c.color.b);
    SDL_SetTextureAlphaMod(texture, c.opacity);
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, c.rotation, &centre,
                      static_cast<SDL_RendererFlip>(flip));
}

void Drawer::draw(const engine::DrawList& frame, engine::Size pixels) {
    // Counted before any label is stamped, so labels used in this frame have age 0 in
    // dropUnusedLabels.
    ++draws_;
    const Viewport v = makeViewport(pixels, frame.visibleSize.width);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    for (const engine::DrawCommand& c : frame.commands) {
        switch (c.kind) {
            case engine::DrawCommand::Kind::Fill: {
                const engine::Vec2 topLeft = designToPixel(v, {0.0f, engine::kDesignHeight});
                // Covers the layout width only; in a wider window the side bars keep the white of
                // the clear.
                const SDL_FRect r{topLeft.x, topLeft.y, v.layoutWidth * v.scale, pixels.height};
                SDL_SetRenderDrawColor(renderer_, c.fill.r, c.fill.g, c.fill.b, c.fill.a);
                // An opaque fill blends to itself: copying it is the same picture, and the
                // software renderer copies a screenful several times faster than it blends one.
                if (c.fill.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                SDL_RenderFillRectF(renderer_, &r);
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
                break;
            }
            case engine::DrawCommand::Kind::Sprite: {
                if (c.texture.empty()) break;
                if (SDL_Texture* t = picture(c.texture)) {
                    drawQuad(t, c.size.width * v.scale, c.size.height * v.scale, c, v);
                }
                break;
            }
            case engine::DrawCommand::Kind::Label: {
                if (const LabelTexture* lt = label(c, v.scale)) {
                    // The label was rasterised at the viewport's scale, so its size is already in
                    // pixels, unlike a sprite's.
                    drawQuad(lt->texture, static_cast<float>(lt->width),
                             static_cast<float>(lt->height), c, v);
                }
                break;
            }
        }
    }
    // Runs after the last command, so no texture is destroyed while this frame still needs it.
    dropUnusedLabels();
}

void Drawer::dropUnusedLabels() {
    for (auto it = labels_.begin(); it != labels_.end();) {
        // A label last used in draw 10 survives draw 130 (age 120) and goes at the end of draw
        // 131.
        if (draws_ - it->second.lastUsed > kLabelKeepDraws) {
            SDL_DestroyTexture(it->second.texture);
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
