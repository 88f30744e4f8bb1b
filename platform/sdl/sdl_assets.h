// What the engine must know of asset files, read with SDL_image and SDL_ttf; shared by both
// backends and by the drawing path. Needs no video subsystem, so it works headless.
//
// Invariants:
// - Each image file is read once; its size (or its failure) is cached by path.
// - Fonts are opened once per (file, point size) and kept until the cache goes. One point is one
//   pixel (SDL_ttf's 72 dpi), so a font opened at the font size in design units measures text in
//   design units.
// - Nothing here writes to standard output; read failures are left to the caller to log.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "engine/types.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

// Open fonts, by file and whole point size.
class FontCache {
public:
    FontCache();  // initialises SDL_ttf (reference counted)
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font `path` at `points` (at least 1); null when it cannot be opened (remembered, so a
    // bad file is tried once per size).
    TTF_Font* font(const std::string& path, int points);

private:
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

// Image sizes and text extents for the engine.
class AssetReader {
public:
    AssetReader();  // initialises SDL_image for PNG (reference counted)
    ~AssetReader();
    AssetReader(const AssetReader&) = delete;
    AssetReader& operator=(const AssetReader&) = delete;

    bool fileExists(const std::string& path) const;
    // Pixel size of an image file; false when it cannot be read.
    bool imageSize(const std::string& path, engine::Size& out);
    // Extent of one line of UTF-8 `text` in design units at `fontSize` design units (rounded to
    // a whole point); false when the font cannot be opened or the text not measured.
    bool measureText(const std::string& fontPath, float fontSize, const std::string& text,
                     engine::Size& out);

    FontCache& fonts() { return fonts_; }

private:
    FontCache fonts_;
    std::map<std::string, engine::Size> images_;  // a failed read is stored as 0 x 0
};

}  // namespace platform
