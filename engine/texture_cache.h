// Knows each texture's pixel size, from the real file (also headless), and measures text with the
// real font. A texture or font file that cannot be read gives one log line (the first time) and
// the size 0 x 0.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/types.h"

namespace engine {

class Log;
class Platform;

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

private:
    Platform& platform_;
    Log& log_;
    std::string assetsDir_;
    std::map<std::string, Size> sizes_;
    std::set<std::string> badFonts_;
};

}  // namespace engine
