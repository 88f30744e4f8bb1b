// What the engine must know of asset files, read by name from an asset folder and decoded from
// their bytes with SDL_image and SDL_ttf; shared by the SDL, headless and browser backends and by
// the drawing path. Needs no video subsystem, so it works headless.
//
// Invariants:
// - Each image is read once; its size (or its failure) is cached by asset name.
// - Fonts are opened once per (asset, point size) and kept until the cache goes; the bytes of a
//   font asset are read once and kept alive while any font opened from them is. One point is
//   one pixel (SDL_ttf's 72 dpi), so a font opened at the font size in design units measures
//   text in design units.
// - Nothing here writes to standard output; read failures are left to the caller to log.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "engine/types.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

class AssetFolder;

// Open fonts, by asset name and whole point size.
class FontCache {
public:
    // Reads font assets from `assets` (not owned; must outlive the cache). Initialises SDL_ttf
    // (reference counted).
    explicit FontCache(const AssetFolder& assets);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font asset `name` at `points` (at least 1); null when it cannot be read or opened
    // (remembered, so a bad asset is tried once per size).
    TTF_Font* font(const std::string& name, int points);

private:
    const AssetFolder& assets_;
    // Each font asset's content, read once; empty when it could not be read.
    std::map<std::string, std::string> bytes_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

// Asset existence, image sizes and text extents for the engine.
class AssetReader {
public:
    // Reads from `assets` (not owned; must outlive the reader). Initialises SDL_image for PNG
    // (reference counted).
    explicit AssetReader(const AssetFolder& assets);
    ~AssetReader();
    AssetReader(const AssetReader&) = delete;
    AssetReader& operator=(const AssetReader&) = delete;

    bool has(const std::string& name) const;
    // The whole content of the asset `name`; false (and `bytes` empty) when it cannot be read.
    bool read(const std::string& name, std::string& bytes) const;
    // Pixel size of the image asset `name`; false when it cannot be read or decoded.
    bool imageSize(const std::string& name, engine::Size& out);
    // Extent of one line of UTF-8 `text` in design units at `fontSize` design units (rounded to
    // a whole point) in the font asset `font`; false when the font cannot be opened or the text
    // not measured.
    bool measureText(const std::string& font, float fontSize, const std::string& text,
                     engine::Size& out);

    FontCache& fonts() { return fonts_; }

private:
    const AssetFolder& assets_;
    FontCache fonts_;
    std::map<std::string, engine::Size> images_;  // a failed read is stored as 0 x 0
};

}  // namespace platform
