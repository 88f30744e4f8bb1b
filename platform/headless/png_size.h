// A PNG picture's pixel size from its first bytes (the signature and the IHDR chunk), without
// decoding it: what the headless backend tells the engine of a texture.
#pragma once

#include <string>

#include "engine/types.h"

namespace platform {

// The width and height that `bytes` (a PNG file, or at least its first 24 bytes) declare; false
// when they do not start as a PNG does (signature, then an IHDR chunk of 13 bytes) or declare a
// zero size.
bool pngSize(const std::string& bytes, engine::Size& out);

}  // namespace platform
