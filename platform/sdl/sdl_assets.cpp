#include "platform/sdl/sdl_assets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/posix/asset_folder.h"
#include "platform/sdl/stderr_capture.h"

namespace platform {

namespace {

// SDL reads from `bytes` in place (they must outlive the stream); null when they are too many for
// SDL's int sizes.
SDL_RWops* streamOf(const std::string& bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

FontCache::FontCache(const AssetFolder& assets) : assets_(assets) {
    TTF_Init();
}

FontCache::~FontCache() {
    for (auto& entry : fonts_) {
        if (entry.second != nullptr) TTF_CloseFont(entry.second);
    }
    TTF_Quit();
}

TTF_Font* FontCache::font(const std::string& name, int points) {
    points = std::max(points, 1);
    const auto key = std::make_pair(name, points);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    auto bytes = bytes_.find(name);
    if (bytes == bytes_.end()) {
        std::string read;
        assets_.read(name, read);
        bytes = bytes_.emplace(name, std::move(read)).first;
    }
    TTF_Font* f = nullptr;
    // SDL_ttf reads the font's tables from the bytes as long as the font is open; the stream is
    // closed with the font.
    if (!bytes->second.empty()) {
        if (SDL_RWops* stream = streamOf(bytes->second)) f = TTF_OpenFontRW(stream, 1, points);
    }
    fonts_.emplace(key, f);
    return f;
}

AssetReader::AssetReader(const AssetFolder& assets) : assets_(assets), fonts_(assets) {
    IMG_Init(IMG_INIT_PNG);
}

AssetReader::~AssetReader() {
    IMG_Quit();
}

bool AssetReader::has(const std::string& name) const {
    return assets_.has(name);
}

bool AssetReader::read(const std::string& name, std::string& bytes) const {
    return assets_.read(name, bytes);
}

bool AssetReader::imageSize(const std::string& name, engine::Size& out) {
    auto it = images_.find(name);
    if (it == images_.end()) {
        engine::Size size;
        std::string bytes;
        SDL_RWops* stream = assets_.read(name, bytes) ? streamOf(bytes) : nullptr;
        // libpng's own line about a broken picture is kept off standard error: the caller's
        // line naming the picture is the one the player sees (and drawing it tells the reason).
        StderrCapture printed;
        if (SDL_Surface* s = stream != nullptr ? IMG_Load_RW(stream, 1) : nullptr) {
            size = {static_cast<float>(s->w), static_cast<float>(s->h)};
            SDL_FreeSurface(s);
        } else {
            printed.take();
        }
        it = images_.emplace(name, size).first;
    }
    out = it->second;
    return out.width > 0.0f && out.height > 0.0f;
}

bool AssetReader::measureText(const std::string& font, float fontSize, const std::string& text,
                              engine::Size& out) {
    out = {};
    TTF_Font* f = fonts_.font(font, static_cast<int>(std::lround(fontSize)));
    if (f == nullptr) return false;
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return false;
    out = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

}  // namespace platform
