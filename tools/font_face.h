// A cairo font face read straight from a TrueType file through FreeType, so the drawing uses
// exactly that file (no font lookup by name). The face stays valid as long as this object and
// every cairo object that still references it.
#pragma once

#include <cairo.h>

#include <string>

namespace assets {

class FontFace {
public:
    // Opens `ttfPath`; check ok() before use (a failure is reported on stderr).
    explicit FontFace(const std::string& ttfPath);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool ok() const { return face_ != nullptr; }
    cairo_font_face_t* face() const { return face_; }

private:
    cairo_font_face_t* face_ = nullptr;
};

}  // namespace assets
