/*
 * Puts the platform's answers about pictures and fonts behind lookups by asset name. Picture sizes
 * and unreadable fonts are remembered for the cache's life, while successful text measurements are
 * asked for again each time. Changing the variant drops only the chosen drawing names, since sizes
 * are kept under the plain names.
 */
#include "engine/services/texture_cache.h"

#include <utility>

#include "engine/platform.h"
#include "engine/services/log.h"

namespace engine {

TextureCache::TextureCache(Platform& platform, Log& log) : platform_(platform), log_(log) {}

bool TextureCache::addImage(const std::string& file) {
    auto it = sizes_.find(file);
    // A failed read is stored as 0 x 0, so a repeat call returns false without asking or logging
    // again.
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
    // addImage stores an entry even when it fails, so this lookup finds one.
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
        // One failure rules the font out for every later text and size.
        badFonts_.insert(font);
        log_.write("font: cannot read " + font);
        out = {};
        return false;
    }
    out = metrics.size;
    return true;
}

void TextureCache::setVariant(const std::string& folder, std::set<std::string> expected) {
    if (folder == variant_ && expected == expected_) return;
    variant_ = folder;
    expected_ = std::move(expected);
    // The names were chosen under the old folder and list. reported_ is kept, so switching back
    // does not log the same picture twice.
    drawn_.clear();
}

// The result refers either to the caller's own string or to an entry of drawn_, which setVariant
// may clear; copy it to keep it longer.
const std::string& TextureCache::drawnName(const std::string& file) const {
    if (variant_.empty() || file.empty() || file.front() == '/') return file;
    auto it = drawn_.find(file);
    if (it == drawn_.end()) {
        const std::string candidate = variant_ + "/" + file;
        bool use = platform_.hasAsset(candidate);
        // Only expected pictures have their size checked; others are used as soon as the asset
        // exists.
        if (expected_.count(file) != 0) {
            Size size;
            const char* wrong =
                !use ? "no picture "
                : !platform_.imageSize(candidate, size) || size.width <= 0.0f || size.height <= 0.0f
                    ? "cannot read "
                    : nullptr;
            if (wrong != nullptr) {
                use = false;
                if (reported_.insert(candidate).second) {
                    log_.write(variant_ + ": " + wrong + candidate + "; drawing " + file +
                               " without it");
                }
            }
        }
        it = drawn_.emplace(file, use ? candidate : file).first;
    }
    return it->second;
}

}  // namespace engine
