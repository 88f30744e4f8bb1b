#include "platform/sdl/turned_pictures.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace platform {

namespace {

// How far (pixels) a turned pixel's distance from the centre of the turn can lie from that of
// the picture pixels it is mixed from: its four source pixels are within sqrt(2) of its sample
// point, and SDL's 16.16 sine and cosine move that point by under 0.05 over 2,000 pixels.
constexpr double kReachMargin = 2.5;

// SDL's rotate() of SDL_rotate.c: (sx, sy) turned by the angle about the centre.
void rotatePoint(double sx, double sy, double sinangle, double cosangle, const SDL_FPoint& centre,
                 double& dx, double& dy) {
    sx -= centre.x;
    sy -= centre.y;
    dx = cosangle * sx - sinangle * sy;
    dy = sinangle * sx + cosangle * sy;
    dx += centre.x;
    dy += centre.y;
}

// Byte `shift` / 8 of the four pixels mixed as transformSurfaceRGBA mixes each channel.
inline Uint32 mixChannel(Uint32 c00, Uint32 c01, Uint32 c10, Uint32 c11, int ex, int ey,
                         int shift) {
    const int a00 = static_cast<int>((c00 >> shift) & 0xff);
    const int a01 = static_cast<int>((c01 >> shift) & 0xff);
    const int a10 = static_cast<int>((c10 >> shift) & 0xff);
    const int a11 = static_cast<int>((c11 >> shift) & 0xff);
    const int t1 = ((((a01 - a00) * ex) >> 16) + a00) & 0xff;
    const int t2 = ((((a11 - a10) * ex) >> 16) + a10) & 0xff;
    return static_cast<Uint32>(static_cast<Uint8>((((t2 - t1) * ey) >> 16) + t1)) << shift;
}

}  // namespace

// The picture at the drawn size, as SDL turns it: scaled by SDL (or the texture's own pixels),
// in the format SDL turns it in, with what the turn needs to skip work.
struct TurnedPictures::Source {
    int w = 0;
    int h = 0;
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    std::vector<Uint32> pixels;  // w x h, rows without padding
    // Per pixel: its 2 x 2 block (it, right, below, below right) holds one value four times,
    // which the bilinear mix gives back unchanged. Zero for the last row and column.
    std::vector<Uint8> uniform;
    // Runs of non-zero pixels, [first, end) columns, row by row (rowRuns[y] .. rowRuns[y + 1]).
    std::vector<std::pair<int, int>> runs;
    std::vector<std::size_t> rowRuns;
    long lastUsed = 0;
    bool ok = false;  // the pixels could be read

    // Nearest and farthest distance of a non-zero pixel's centre from `centre` (pixels from the
    // picture's top-left); far < 0 when every pixel is zero.
    void reach(const SDL_FPoint& centre, double& nearest, double& farthest) const {
        nearest = std::numeric_limits<double>::infinity();
        farthest = -1.0;
        for (int y = 0; y < h; ++y) {
            const double py = y + 0.5 - centre.y;
            for (std::size_t i = rowRuns[static_cast<std::size_t>(y)];
                 i < rowRuns[static_cast<std::size_t>(y) + 1]; ++i) {
                const double first = runs[i].first + 0.5 - centre.x;
                const double last = runs[i].second - 0.5 - centre.x;
                const double nearX = first > 0.0 ? first : last < 0.0 ? -last : 0.0;
                const double farX = std::max(std::fabs(first), std::fabs(last));
                nearest = std::min(nearest, std::hypot(nearX, py));
                farthest = std::max(farthest, std::hypot(farX, py));
            }
        }
    }
};

// One kept turn: a streaming texture big enough for the picture turned to any angle, holding
// the turn to `angle` at its top-left (rw x rh pixels); everything else in it is zero.
struct TurnedPictures::Turn {
    SDL_Texture* texture = nullptr;
    int side = 0;
    bool done = false;  // holds the turn to `angle`
    double angle = 0.0;
    int rw = 0;  // SDL's rect_dest: the turned picture's size and offset from the drawn rectangle
    int rh = 0;
    int ox = 0;
    int oy = 0;
    double nearest = 0.0;  // Source::reach for this turn's centre
    double farthest = 0.0;
    // Columns written in each row, [first, end), to be cleared before the next angle.
    std::vector<std::pair<int, int>> written;
    long lastUsed = 0;

    ~Turn() {
        if (texture != nullptr) SDL_DestroyTexture(texture);
    }
};

TurnedPictures::TurnedPictures(SDL_Renderer* renderer) : renderer_(renderer) {}

TurnedPictures::~TurnedPictures() = default;

TurnedPictures::Source* TurnedPictures::source(SDL_Texture* texture, int w, int h) {
    auto [it, fresh] = sources_.try_emplace(SourceKey{texture, w, h});
    if (!fresh) {
        it->second->lastUsed = frame_;
        return it->second->ok ? it->second.get() : nullptr;
    }
    it->second = std::make_unique<Source>();
    Source& s = *it->second;
    s.lastUsed = frame_;
    s.w = w;
    s.h = h;
    Uint32 own = 0;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(texture, &own, nullptr, &tw, &th) != 0) return nullptr;
    // SDL turns the texture's own pixels when they are 8888 with alpha at the drawn size, and an
    // ARGB8888 copy scaled (or converted) by a plain blit otherwise. The renderer makes that copy
    // here: a copy into a target texture with blending off is the same blit.
    const bool ownPixels = SDL_BITSPERPIXEL(own) == 32 &&
                           SDL_PIXELLAYOUT(own) == SDL_PACKEDLAYOUT_8888 &&
                           SDL_ISPIXELFORMAT_ALPHA(own) && w == tw && h == th;
    s.format = ownPixels ? own : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* copy = SDL_CreateTexture(renderer_, s.format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (copy == nullptr) return nullptr;
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureBlendMode(texture, &blend);
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    s.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const SDL_Rect all{0, 0, w, h};
    s.ok = SDL_SetRenderTarget(renderer_, copy) == 0 &&
           SDL_RenderCopy(renderer_, texture, nullptr, &all) == 0 &&
           SDL_RenderReadPixels(renderer_, nullptr, s.format, s.pixels.data(), w * 4) == 0;
    SDL_SetRenderTarget(renderer_, target);
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureColorMod(texture, r, g, b);
    SDL_SetTextureAlphaMod(texture, a);
    SDL_DestroyTexture(copy);
    if (!s.ok) return nullptr;

    s.uniform.assign(s.pixels.size(), 0);
    s.rowRuns.assign(static_cast<std::size_t>(h) + 1, 0);
    for (int y = 0; y < h; ++y) {
        const Uint32* row =
            s.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < w && row[x] != 0) ++x;
            s.runs.emplace_back(first, x);
        }
        s.rowRuns[static_cast<std::size_t>(y) + 1] = s.runs.size();
        if (y + 1 == h) break;
        const Uint32* below = row + w;
        Uint8* u = s.uniform.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x + 1 < w; ++x) {
            const Uint32 c = row[x];
            u[x] = row[x + 1] == c && below[x] == c && below[x + 1] == c ? 1 : 0;
        }
    }
    return &s;
}

bool TurnedPictures::draw(SDL_Texture* texture, const SDL_FRect& dst, const SDL_FPoint& centre,
                          double angle, int flip) {
    // Whole quarter turns take SDL's other paths (a plain copy, or a 90-degree transpose).
    if (static_cast<int>(angle / 90) == angle / 90) return false;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_ScaleMode scaling = SDL_ScaleModeNearest;
    float scaleX = 0.0f, scaleY = 0.0f;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    if (SDL_GetTextureBlendMode(texture, &blend) != 0 || blend != SDL_BLENDMODE_BLEND ||
        SDL_GetTextureScaleMode(texture, &scaling) != 0 || scaling == SDL_ScaleModeNearest ||
        scaleX != 1.0f || scaleY != 1.0f) {
        return false;
    }
    // The software renderer's rectangle of the draw: the float rectangle cut to whole pixels.
    const int fx = static_cast<int>(dst.x);
    const int fy = static_cast<int>(dst.y);
    const int w = static_cast<int>(dst.w);
    const int h = static_cast<int>(dst.h);
    if (w < 2 || h < 2) return false;
    Source* s = source(texture, w, h);
    if (s == nullptr) return false;

    auto [it, fresh] = turns_.try_emplace(TurnKey{texture, w, h, centre.x, centre.y, flip});
    if (fresh) {
        auto t = std::make_unique<Turn>();
        // Any angle's turn fits in twice the farthest corner's distance from the centre, plus
        // SDL's rounding out to whole pixels.
        double reach = 0.0;
        for (const double cxy : {0.5, w - 0.5}) {
            for (const double cyy : {0.5, h - 0.5}) {
                reach = std::max(reach, std::hypot(cxy - centre.x, cyy - centre.y));
            }
        }
        t->side = static_cast<int>(std::ceil(2.0 * reach)) + 4;
        t->texture =
            SDL_CreateTexture(renderer_, s->format, SDL_TEXTUREACCESS_STREAMING, t->side, t->side);
        void* pixels = nullptr;
        int pitch = 0;
        if (t->texture == nullptr || SDL_LockTexture(t->texture, nullptr, &pixels, &pitch) != 0) {
            turns_.erase(it);
            return false;
        }
        std::memset(pixels, 0, static_cast<std::size_t>(pitch) * static_cast<std::size_t>(t->side));
        SDL_UnlockTexture(t->texture);
        SDL_SetTextureBlendMode(t->texture, SDL_BLENDMODE_BLEND);
        s->reach(centre, t->nearest, t->farthest);
        it->second = std::move(t);
    }
    Turn& t = *it->second;
    t.lastUsed = frame_;
    if (t.done && t.angle == angle) {
        ++reused_;
    } else if (!turn(t, *s, centre, angle, flip)) {
        return false;
    }
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);
    SDL_SetTextureColorMod(t.texture, r, g, b);
    SDL_SetTextureAlphaMod(t.texture, a);
    const SDL_Rect from{0, 0, t.rw, t.rh};
    const SDL_Rect to{fx + t.ox, fy + t.oy, t.rw, t.rh};
    SDL_RenderCopy(renderer_, t.texture, &from, &to);
    return true;
}

bool TurnedPictures::turn(Turn& t, const Source& s, const SDL_FPoint& centre, double angle,
                          int flip) {
    // The turned picture's rectangle, as SDLgfx_rotozoomSurfaceSizeTrig finds it.
    const double radangle = angle * (M_PI / 180.0);
    const double sinangle = std::sin(radangle);
    const double cosangle = std::cos(radangle);
    double x0, x1, x2, x3, y0, y1, y2, y3;
    rotatePoint(0.5, 0.5, sinangle, cosangle, centre, x0, y0);
    rotatePoint(s.w - 0.5, 0.5, sinangle, cosangle, centre, x1, y1);
    rotatePoint(0.5, s.h - 0.5, sinangle, cosangle, centre, x2, y2);
    rotatePoint(s.w - 0.5, s.h - 0.5, sinangle, cosangle, centre, x3, y3);
    const int minx = static_cast<int>(std::floor(std::min(std::min(x0, x1), std::min(x2, x3))));
    const int maxx = static_cast<int>(std::ceil(std::max(std::max(x0, x1), std::max(x2, x3))));
    const int miny = static_cast<int>(std::floor(std::min(std::min(y0, y1), std::min(y2, y3))));
    const int maxy = static_cast<int>(std::ceil(std::max(std::max(y0, y1), std::max(y2, y3))));
    const int rw = maxx - minx;
    const int rh = maxy - miny;
    if (rw <= 0 || rh <= 0 || rw > t.side || rh > t.side) return false;
    // Our rotations are clockwise: SDL turns the sine round, then into 16.16 fixed point.
    const int isin = static_cast<int>(-sinangle * 65536.0);
    const int icos = static_cast<int>(cosangle * 65536.0);

    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t.texture, nullptr, &locked, &pitch) != 0) return false;
    auto* out = static_cast<Uint8*>(locked);
    // Back to all zero: SDL turns into a fresh surface.
    for (std::size_t y = 0; y < t.written.size(); ++y) {
        const auto [first, end] = t.written[y];
        if (end > first) {
            std::memset(
                out + y * static_cast<std::size_t>(pitch) + 4u * static_cast<unsigned>(first), 0,
                4u * static_cast<unsigned>(end - first));
        }
    }
    t.written.assign(static_cast<std::size_t>(rh), {0, 0});

    // transformSurfaceRGBA with smoothing, row by row. Without mirroring only the ring of
    // distances from the centre where the picture has non-zero pixels is computed: every other
    // pixel mixes four zero pixels (or lies outside the picture) and stays zero, as in SDL.
    const bool flipx = (flip & SDL_FLIP_HORIZONTAL) != 0;
    const bool flipy = (flip & SDL_FLIP_VERTICAL) != 0;
    const int sw = s.w - 1;
    const int sh = s.h - 1;
    const int cx = static_cast<int>(centre.x * 65536.0);
    const int cy = static_cast<int>(centre.y * 65536.0);
    constexpr int kHalf = 1 << 15;
    const bool ring = !flipx && !flipy;
    const double outer = t.farthest + kReachMargin;
    const double inner = t.nearest - kReachMargin;
    const Uint32* src = s.pixels.data();
    const Uint8* uniform = s.uniform.data();
    for (int y = 0; y < rh; ++y) {
        const double srcX = (minx + 0 + 0.5 - centre.x);
        const double srcY = (miny + y + 0.5 - centre.y);
        const int sdx0 = static_cast<int>((icos * srcX - isin * srcY) + cx - kHalf);
        const int sdy0 = static_cast<int>((isin * srcX + icos * srcY) + cy - kHalf);
        // Columns to compute: [from, to) less the hole [holeFrom, holeTo).
        int from = 0, to = rw, holeFrom = 0, holeTo = 0;
        if (ring) {
            const double outer2 = outer * outer - srcY * srcY;
            if (t.farthest < 0.0 || outer2 < 0.0) continue;
            const double u = std::sqrt(outer2);
            // Column x is at distance x + srcX from the centre along the row.
            from = std::max(0, static_cast<int>(std::floor(-u - srcX)) - 1);
            to = std::min(rw, static_cast<int>(std::ceil(u - srcX)) + 2);
            const double inner2 = inner > 0.0 ? inner * inner - srcY * srcY : -1.0;
            if (inner2 > 0.0) {
                const double v = std::sqrt(inner2);
                holeFrom = std::max(from, static_cast<int>(std::ceil(-v - srcX)) + 1);
                holeTo = std::min(to, static_cast<int>(std::floor(v - srcX)) - 1);
            }
        }
        if (to <= from) continue;
        t.written[static_cast<std::size_t>(y)] = {from, to};
        auto* row = reinterpret_cast<Uint32*>(out + static_cast<std::size_t>(y) *
                                                        static_cast<std::size_t>(pitch));
        for (int x = from; x < to; ++x) {
            if (x == holeFrom && holeTo > holeFrom) {
                x = holeTo - 1;
                continue;
            }
            const int sdx = sdx0 + x * icos;
            const int sdy = sdy0 + x * isin;
            int dx = sdx >> 16;
            int dy = sdy >> 16;
            if (flipx) dx = sw - dx;
            if (flipy) dy = sh - dy;
            if (!(dx > -1 && dy > -1 && dx < sw && dy < sh)) continue;
            const std::size_t at = static_cast<std::size_t>(dy) * static_cast<std::size_t>(s.w) +
                                   static_cast<std::size_t>(dx);
            const Uint32* sp = src + at;
            if (uniform[at] != 0) {
                row[x] = *sp;
                continue;
            }
            Uint32 c00 = sp[0], c01 = sp[1], c10 = sp[s.w], c11 = sp[s.w + 1];
            if (flipx) {
                std::swap(c00, c01);
                std::swap(c10, c11);
            }
            if (flipy) {
                std::swap(c00, c10);
                std::swap(c01, c11);
            }
            const int ex = sdx & 0xffff;
            const int ey = sdy & 0xffff;
            row[x] = mixChannel(c00, c01, c10, c11, ex, ey, 0) |
                     mixChannel(c00, c01, c10, c11, ex, ey, 8) |
                     mixChannel(c00, c01, c10, c11, ex, ey, 16) |
                     mixChannel(c00, c01, c10, c11, ex, ey, 24);
        }
    }
    SDL_UnlockTexture(t.texture);
    t.done = true;
    t.angle = angle;
    t.rw = rw;
    t.rh = rh;
    t.ox = minx;
    t.oy = miny;
    ++computed_;
    return true;
}

void TurnedPictures::endFrame(long keepFrames, long keepScaledFrames) {
    for (auto it = turns_.begin(); it != turns_.end();) {
        it = frame_ - it->second->lastUsed >= keepFrames ? turns_.erase(it) : std::next(it);
    }
    for (auto it = sources_.begin(); it != sources_.end();) {
        it = frame_ - it->second->lastUsed >= keepScaledFrames ? sources_.erase(it) : std::next(it);
    }
    ++frame_;
}

void TurnedPictures::forget(SDL_Texture* texture) {
    for (auto it = turns_.begin(); it != turns_.end();) {
        it = std::get<0>(it->first) == texture ? turns_.erase(it) : std::next(it);
    }
    for (auto it = sources_.begin(); it != sources_.end();) {
        it = std::get<0>(it->first) == texture ? sources_.erase(it) : std::next(it);
    }
}

}  // namespace platform
