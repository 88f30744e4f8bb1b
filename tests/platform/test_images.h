// Small helpers for the drawing tests: a temporary folder, PNG files written from coloured
// rectangles, and PNG pixels read back.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testimg {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// A temporary folder, removed with its files when destroyed.
class TempFolder {
public:
    TempFolder() {
        char name[] = "/tmp/tilt_platform_XXXXXX";
        path_ = mkdtemp(name) != nullptr ? name : "/tmp";
    }
    ~TempFolder() {
        const std::string cmd = "rm -rf '" + path_ + "'";
        if (path_ != "/tmp") [[maybe_unused]]
            int rc = std::system(cmd.c_str());
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// One rectangle of a picture, pixels from the top-left.
struct Block {
    int x, y, w, h;
    Rgba colour;
};

// Writes a width x height PNG made of `blocks` (transparent elsewhere); false on failure.
inline bool writePng(const std::string& path, int width, int height,
                     const std::vector<Block>& blocks) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) return false;
    SDL_FillRect(s, nullptr, 0);
    for (const Block& b : blocks) {
        const SDL_Rect r{b.x, b.y, b.w, b.h};
        SDL_FillRect(
            s, &r,
            SDL_MapRGBA(s->format, static_cast<Uint8>(b.colour.r), static_cast<Uint8>(b.colour.g),
                        static_cast<Uint8>(b.colour.b), static_cast<Uint8>(b.colour.a)));
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// A PNG read back as ARGB pixels.
class Image {
public:
    explicit Image(const std::string& path) {
        if (SDL_Surface* raw = IMG_Load(path.c_str())) {
            s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Image() {
        if (s_ != nullptr) SDL_FreeSurface(s_);
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    bool ok() const { return s_ != nullptr; }
    int width() const { return s_ ? s_->w : 0; }
    int height() const { return s_ ? s_->h : 0; }
    Rgba at(int x, int y) const {
        if (s_ == nullptr || x < 0 || y < 0 || x >= s_->w || y >= s_->h) return {};
        const auto* row = static_cast<const std::uint8_t*>(s_->pixels) + y * s_->pitch;
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
        return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
                static_cast<int>(p & 255), static_cast<int>(p >> 24)};
    }

private:
    SDL_Surface* s_ = nullptr;
};

// Whether two colours differ by at most `tolerance` in every channel (alpha ignored).
inline bool near(Rgba a, Rgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

inline std::string str(Rgba c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

}  // namespace testimg
