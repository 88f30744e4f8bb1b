// Knows each texture's pixel size, from the real file (also headless), and measures text with the
// real font. A texture or font file that cannot be read gives one log line (the first time) and
// the size 0 x 0.
//
// Picture variants: with a variant folder set (the colour-blind symbols, kSymbolsFolder), a
// picture is drawn from "<folder>/<name>" wherever the asset folder has that file, else from its
// own name. Nodes keep their texture names; only what is drawn changes. A variant has the size
// of its picture (its size is still read from the picture itself).
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/types.h"

namespace engine {

class Log;
class Platform;

// The folder, below the assets folder, of the pictures with the colour-blind symbols.
constexpr const char* kSymbolsFolder = "symbols";
// The store key that remembers between runs whether the player wants the symbols (1) or not.
constexpr const char* kSymbolsStoreKey = "SYMBOLS";

class TextureCache {
public:
    // Reads sizes through `platform`, logs to `log` (neither owned; both must outlive the
    // cache); asset names are looked up below `assetsDir`.
    TextureCache(Platform& platform, Log& log, std::string assetsDir);

    // Loads `file` (an asset name) ahead of use; returns false when it cannot be read.
    bool addImage(const std::string& file);
    // Pixel size of `file`, loading it on first use.
    Size sizeOf(const std::string& file);
    bool has(const std::string& file) const { return sizes_.count(file) != 0; }
    // Extent of `text` in the font `font` (an asset name) at `fontSize` design units; false and
    // 0 x 0 when the font cannot be read.
    bool measureText(const std::string& font, float fontSize, const std::string& text, Size& out);

    // Draws pictures from the variant folder `folder` below the assets folder where it has
    // them; empty (the default): every picture as named.
    void setVariant(const std::string& folder);
    const std::string& variant() const { return variant_; }
    // The asset name a sprite of `file` is drawn from: "<variant>/<file>" when a variant is set
    // and that file exists (asked of the platform once per name), else `file`.
    const std::string& drawnName(const std::string& file) const;

private:
    Platform& platform_;
    Log& log_;
    std::string assetsDir_;
    std::map<std::string, Size> sizes_;
    std::set<std::string> badFonts_;
    std::string variant_;
    // What each picture is drawn from under the current variant (a lookup, filled on use).
    mutable std::map<std::string, std::string> drawn_;
};

}  // namespace engine
