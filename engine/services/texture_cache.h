// Knows each texture's pixel size and measures text, both asked of the platform by asset name
// (the real picture and font, also headless). A texture or font that cannot be read gives one log
// line (the first time) and the size 0 x 0.
//
// Picture variants: with a variant folder set (the colour-blind symbols, kSymbolsFolder), a
// picture is drawn from "<folder>/<name>" wherever the platform has that asset, else from its
// own name. Nodes keep their texture names; only what is drawn changes. A variant has the size
// of its picture (its size is still read from the picture itself). A picture the variant is
// meant to have (setVariant's `expected`) that is missing or cannot be read is drawn plain, and
// logged once (one line naming the file) for the cache's life.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/types.h"

namespace engine {

class Log;
class Platform;

// The folder, among the assets, of the pictures with the colour-blind symbols.
constexpr const char* kSymbolsFolder = "symbols";
// The pictures the symbols folder is meant to hold (a ball of each colour and the heptagon).
constexpr const char* kSymbolPictures[] = {"green.png", "red.png",    "orange.png", "gray.png",
                                           "blue.png",  "yellow.png", "purple.png", "heptagon.png"};
// The store key that remembers between runs whether the player wants the symbols (1) or not.
constexpr const char* kSymbolsStoreKey = "SYMBOLS";

class TextureCache {
public:
    // Asks `platform` for sizes by asset name, logs to `log` (neither owned; both must outlive
    // the cache).
    TextureCache(Platform& platform, Log& log);

    // Loads `file` (an asset name) ahead of use; returns false when it cannot be read.
    bool addImage(const std::string& file);
    // Pixel size of `file`, loading it on first use.
    Size sizeOf(const std::string& file);
    bool has(const std::string& file) const { return sizes_.count(file) != 0; }
    // Extent of `text` in the font `font` (an asset name) at `fontSize` design units; false and
    // 0 x 0 when the font cannot be read.
    bool measureText(const std::string& font, float fontSize, const std::string& text, Size& out);

    // Draws pictures from the variant folder `folder` among the assets where it has them;
    // empty (the default): every picture as named. Of the pictures in `expected` (asset names,
    // default none), one missing or unreadable in the folder is logged.
    void setVariant(const std::string& folder, std::set<std::string> expected = {});
    const std::string& variant() const { return variant_; }
    // The asset name a sprite of `file` is drawn from: "<variant>/<file>" when a variant is set
    // and that asset exists (asked of the platform once per name), else `file`.
    const std::string& drawnName(const std::string& file) const;

private:
    Platform& platform_;
    Log& log_;
    std::map<std::string, Size> sizes_;
    std::set<std::string> badFonts_;
    std::string variant_;
    std::set<std::string> expected_;
    // Variant pictures already logged as missing or unreadable.
    mutable std::set<std::string> reported_;
    // What each picture is drawn from under the current variant (a lookup, filled on use).
    mutable std::map<std::string, std::string> drawn_;
};

}  // namespace engine
