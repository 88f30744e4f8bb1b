/*
 * Takes a picture's width and height from fixed offsets in a PNG's first 24 bytes, once the
 * signature and first chunk header match.
 */
#include "platform/headless/png_size.h"

#include <cstdint>

namespace platform {

namespace {

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The cast stops bytes from 0x80 up being sign-extended where char is signed; 00 00 02 EE
        // gives 750.
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

}  // namespace

bool pngSize(const std::string& bytes, engine::Size& out) {
    out = {};
    // 8 bytes of signature, then the first chunk: length 13, type "IHDR", width, height.
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // The size check covers every later read, the last being the height at bytes 20 to 23.
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0) return false;
    if (bigEndian32(bytes, 8) != 13 || bytes.compare(12, 4, "IHDR") != 0) return false;
    const std::uint32_t width = bigEndian32(bytes, 16);
    const std::uint32_t height = bigEndian32(bytes, 20);
    // PNG sizes are 1 .. 2^31 - 1.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return false;
    out = {static_cast<float>(width), static_cast<float>(height)};
    return true;
}

}  // namespace platform
