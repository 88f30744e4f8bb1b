#include "platform/sdl/sdl_assets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace platform {

FontCache::FontCache() {
    TTF_Init();
}

FontCache::~FontCache() {
    for (auto& entry : fonts_) {
        if (entry.second != nullptr) TTF_CloseFont(entry.second);
    }
    TTF_Quit();
}

TTF_Font* FontCache::font(const std::string& path, int points) {
    points = std::max(points, 1);
    const auto key = std::make_pair(path, points);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), points);
    fonts_.emplace(key, f);
    return f;
}

AssetReader::AssetReader() {
    IMG_Init(IMG_INIT_PNG);
}

AssetReader::~AssetReader() {
    IMG_Quit();
}

bool AssetReader::fileExists(const std::string& path) const {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool AssetReader::imageSize(const std::string& path, engine::Size& out) {
    auto it = images_.find(path);
    if (it == images_.end()) {
        engine::Size size;
        if (SDL_Surface* s = IMG_Load(path.c_str())) {
            size = {static_cast<float>(s->w), static_cast<float>(s->h)};
            SDL_FreeSurface(s);
        }
        it = images_.emplace(path, size).first;
    }
    out = it->second;
    return out.width > 0.0f && out.height > 0.0f;
}

bool AssetReader::measureText(const std::string& fontPath, float fontSize, const std::string& text,
                              engine::Size& out) {
    out = {};
    TTF_Font* f = fonts_.font(fontPath, static_cast<int>(std::lround(fontSize)));
    if (f == nullptr) return false;
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return false;
    out = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

}  // namespace platform
