#include "engine/services/texture_cache.h"

#include "engine/platform.h"
#include "engine/services/log.h"

namespace engine {

TextureCache::TextureCache(Platform& platform, Log& log) : platform_(platform), log_(log) {}

bool TextureCache::addImage(const std::string& file) {
    auto it = sizes_.find(file);
    if (it != sizes_.end()) return it->second.width > 0.0f || it->second.height > 0.0f;
    Size size;
    const bool ok = platform_.imageSize(file, size);
    if (!ok) {
        size = {};
        log_.write("texture: cannot read " + file);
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
    TextMetrics metrics;
    if (!platform_.measureText(font, fontSize, text, metrics)) {
        badFonts_.insert(font);
        log_.write("font: cannot read " + font);
        out = {};
        return false;
    }
    out = metrics.size;
    return true;
}

void TextureCache::setVariant(const std::string& folder) {
    if (folder == variant_) return;
    variant_ = folder;
    drawn_.clear();
}

const std::string& TextureCache::drawnName(const std::string& file) const {
    if (variant_.empty() || file.empty() || file.front() == '/') return file;
    auto it = drawn_.find(file);
    if (it == drawn_.end()) {
        const std::string candidate = variant_ + "/" + file;
        const bool present = platform_.hasAsset(candidate);
        it = drawn_.emplace(file, present ? candidate : file).first;
    }
    return it->second;
}

}  // namespace engine
