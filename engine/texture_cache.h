// Knows each texture's pixel size, from the real file (also headless). A file that cannot be read
// gives one log line and the size 0 x 0.
#pragma once

#include <map>
#include <string>

#include "engine/types.h"

namespace engine {

class TextureCache {
public:
    // Loads `file` (an asset name) ahead of use; returns false when it cannot be read.
    bool addImage(const std::string& file);
    // Pixel size of `file`, loading it on first use.
    Size sizeOf(const std::string& file);
    bool has(const std::string& file) const { return sizes_.count(file) != 0; }

private:
    std::map<std::string, Size> sizes_;
};

}  // namespace engine
