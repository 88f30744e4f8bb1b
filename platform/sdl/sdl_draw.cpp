#include "platform/sdl/sdl_draw.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/backend_link.h"
#include "platform/sdl/picture_variants.h"
#include "platform/sdl/sdl_assets.h"
#include "platform/sdl/stderr_capture.h"
#include "platform/sdl/turned_pictures.h"

namespace platform {

namespace {

// Label textures unused for this many draws are destroyed (about two seconds in a window).
constexpr long kLabelKeepDraws = 120;

// For a drawer made without a link: assets below the working folder, lines to standard error.
const BackendLink kUnattached;

// Where an opaque fill of the visible area lands on the target, pixels.
SDL_FRect fillRect(const Viewport& v, engine::Size pixels) {
    const engine::Vec2 topLeft = designToPixel(v, {0.0f, engine::kDesignHeight});
    return {topLeft.x, topLeft.y, v.layoutWidth * v.scale, pixels.height};
}

// Whether the frame's first command can be the clear: an opaque fill that is white (the colour
// of the bars beside the layout) or leaves no bar.
bool fillIsTheClear(const engine::DrawList& frame, const Viewport& v, engine::Size pixels) {
    if (frame.commands.empty()) return false;
    const engine::DrawCommand& c = frame.commands.front();
    if (c.kind != engine::DrawCommand::Kind::Fill || c.fill.a != 255) return false;
    if (c.fill.r == 255 && c.fill.g == 255 && c.fill.b == 255) return true;
    const SDL_FRect r = fillRect(v, pixels);
    return r.x <= 0.0f && r.x + r.w >= pixels.width;
}

}  // namespace

Drawer::Drawer(SDL_Renderer* renderer, FontCache* fonts, const BackendLink* link,
               const DrawOptions& options)
    : renderer_(renderer),
      fonts_(fonts),
      link_(link != nullptr ? link : &kUnattached),
      options_(options) {
    SDL_RendererInfo info{};
    if (options_.ownTurns && renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0 &&
        (info.flags & SDL_RENDERER_SOFTWARE) != 0 &&
        (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0) {
        turned_ = std::make_unique<TurnedPictures>(renderer_);
    }
}

Drawer::~Drawer() {
    turned_.reset();  // its textures first, while the pictures it read are still there
    for (auto& entry : pictures_) {
        if (entry.second != nullptr) SDL_DestroyTexture(entry.second);
    }
    for (auto& entry : labels_) SDL_DestroyTexture(entry.second.texture);
}

std::size_t Drawer::turnedPictures() const {
    return turned_ ? turned_->kept() : 0;
}

int Drawer::turnsComputed() const {
    return turned_ ? turned_->turnsComputed() : 0;
}

int Drawer::turnedCopies() const {
    return turned_ ? turned_->keptDraws() : 0;
}

SDL_Texture* Drawer::picture(const std::string& name, float density) {
    auto scales = scales_.find(name);
    if (scales == scales_.end()) {
        std::vector<int> found;
        for (int scale : kPictureScales) {
            if (scale == 1 || link_->assets().has(pictureVariantName(name, scale))) {
                found.push_back(scale);
            }
        }
        scales = scales_.emplace(name, std::move(found)).first;
    }
    const int scale = pickPictureScale(density, scales->second);
    if (scale != 1) {
        if (SDL_Texture* t = pictureFile(pictureVariantName(name, scale))) return t;
    }
    return pictureFile(name);
}

SDL_Texture* Drawer::pictureFile(const std::string& name) {
    auto it = pictures_.find(name);
    if (it != pictures_.end()) return it->second;
    // Smooth scaling and rotation; the hint is read when a texture is created.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    std::string bytes;
    SDL_Texture* t = nullptr;
    if (!link_->assets().read(name, bytes) || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        // Said as SDL said it when it opened the file itself, so the line stays the same.
        link_->log("draw: cannot load picture " + name + " (Couldn't open " +
                   link_->assetFile(name) + ")");
    } else {
        // libpng prints its own reason on standard error: kept, and told in the line below.
        StderrCapture printed;
        t = IMG_LoadTexture_RW(renderer_,
                               SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        if (t == nullptr) {
            const std::string detail = printed.take();
            link_->log("draw: cannot load picture " + name + " (" + IMG_GetError() +
                       (detail.empty() ? "" : " " + detail) + ")");
        } else {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        }
    }
    pictures_.emplace(name, t);
    return t;
}

const Drawer::LabelTexture* Drawer::label(const engine::DrawCommand& c, float scale) {
    if (c.text.empty() || badFonts_.count(c.font) != 0) return nullptr;
    const int points = std::max(1, static_cast<int>(std::lround(c.fontSize * scale)));
    const LabelKey key{c.font, points, c.text};
    auto it = labels_.find(key);
    if (it == labels_.end()) {
        TTF_Font* font = fonts_->font(c.font, points);
        if (font == nullptr) {
            badFonts_.insert(c.font);
            link_->log("draw: cannot open font " + c.font);
            return nullptr;
        }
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
    SDL_SetTextureColorMod(texture, c.color.r, c.color.g, c.color.b);
    SDL_SetTextureAlphaMod(texture, c.opacity);
    // Unturned pictures are plain copies (SDL's own fast path).
    if (turned_ && std::fmod(c.rotation, 360.0f) != 0.0f &&
        turned_->draw(texture, dst, centre, c.rotation, flip)) {
        return;
    }
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, c.rotation, &centre,
                      static_cast<SDL_RendererFlip>(flip));
}

void Drawer::draw(const engine::DrawList& frame, engine::Size pixels) {
    ++draws_;
    const Viewport v = makeViewport(pixels, frame.visibleSize.width);
    // An opaque fill first in the frame is drawn by the clear: one screenful less to write.
    const bool fillFirst = options_.fillByClear && fillIsTheClear(frame, v, pixels);
    const engine::Color4 clear =
        fillFirst ? frame.commands.front().fill : engine::Color4{255, 255, 255, 255};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    for (std::size_t i = fillFirst ? 1 : 0; i < frame.commands.size(); ++i) {
        const engine::DrawCommand& c = frame.commands[i];
        switch (c.kind) {
            case engine::DrawCommand::Kind::Fill: {
                const SDL_FRect r = fillRect(v, pixels);
                SDL_SetRenderDrawColor(renderer_, c.fill.r, c.fill.g, c.fill.b, c.fill.a);
                // An opaque fill blends to itself: copying it is the same picture, and the
                // software renderer copies a screenful several times faster than it blends one.
                if (c.fill.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                SDL_RenderFillRectF(renderer_, &r);
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
                break;
            }
            case engine::DrawCommand::Kind::Rect: {
                // The anchor point at the position; design units are y up, pixels y down.
                const engine::Vec2 topLeft =
                    designToPixel(v, {c.position.x - c.anchor.x * c.size.width,
                                      c.position.y + (1.0f - c.anchor.y) * c.size.height});
                const SDL_FRect r{topLeft.x, topLeft.y, c.size.width * v.scale,
                                  c.size.height * v.scale};
                SDL_SetRenderDrawColor(renderer_, c.fill.r, c.fill.g, c.fill.b, c.fill.a);
                SDL_RenderFillRectF(renderer_, &r);
                break;
            }
            case engine::DrawCommand::Kind::Sprite: {
                if (c.texture.empty()) break;
                if (SDL_Texture* t = picture(c.texture, v.scale)) {
                    drawQuad(t, c.size.width * v.scale, c.size.height * v.scale, c, v);
                }
                break;
            }
            case engine::DrawCommand::Kind::Label: {
                if (const LabelTexture* lt = label(c, v.scale)) {
                    drawQuad(lt->texture, static_cast<float>(lt->width),
                             static_cast<float>(lt->height), c, v);
                }
                break;
            }
        }
    }
    dropUnusedLabels();
    if (turned_) turned_->endFrame();
}

void Drawer::dropUnusedLabels() {
    for (auto it = labels_.begin(); it != labels_.end();) {
        if (draws_ - it->second.lastUsed > kLabelKeepDraws) {
            if (turned_) turned_->forget(it->second.texture);
            SDL_DestroyTexture(it->second.texture);
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
