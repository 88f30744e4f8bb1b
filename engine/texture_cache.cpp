/*
 * Remembers image sizes by asset name, so the platform is asked once for each image. An unreadable
 * image is stored as 0 x 0, and addImage reads that size as failure on later calls. Fonts differ:
 * only failures are kept, and text in a good font is measured anew each time.
 */
#include "engine/texture_cache.h"

#include "engine/engine.h"

namespace engine {

bool TextureCache::addImage(const std::string& file) {
    auto it = sizes_.find(file);
    if (it != sizes_.end()) return it->second.width > 0.0f || it->second.height > 0.0f;
    Engine& engine = Engine::current();
    Size size;
    const bool ok = engine.platform().imageSize(engine.assetPath(file), size);
    if (!ok) {
        size = {};
        engine.log().write("texture: cannot read " + file);
    }
    sizes_.emplace(file, size);
    return ok;
}

Size TextureCache::sizeOf(const std::string& file) {
    auto it = sizes_.find(file);
    if (it != sizes_.end()) return it->second;
    addImage(file);
    return sizes_[file];
}

bool TextureCache::measureText(const std::string& font, float fontSize, const std::string& text,
                               Size& out) {
    if (badFonts_.count(font) != 0) {
        out = {};
        return false;
    }
    Engine& engine = Engine::current();
    TextMetrics metrics;
    if (!engine.platform().measureText(engine.assetPath(font), fontSize, text, metrics)) {
        // The font is barred by name alone, whatever size or text the failing call had.
        badFonts_.insert(font);
        engine.log().write("font: cannot read " + font);
        out = {};
        return false;
    }
    out = metrics.size;
    return true;
}

}  // namespace engine
