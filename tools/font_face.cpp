#include "tools/font_face.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <iostream>

namespace assets {
namespace {

// One FreeType library for the whole run; it must outlive every face, so it is never freed.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) std::cerr << "tilt_asset_gen: FreeType did not start\n";
        return l;
    }();
    return lib;
}

const cairo_user_data_key_t kFtFaceKey{};

void doneFace(void* face) {
    FT_Done_Face(static_cast<FT_Face>(face));
}

}  // namespace

FontFace::FontFace(const std::string& ttfPath) {
    FT_Library lib = library();
    FT_Face ft = nullptr;
    if (lib == nullptr || FT_New_Face(lib, ttfPath.c_str(), 0, &ft) != 0) {
        std::cerr << "tilt_asset_gen: cannot open the font " << ttfPath << "\n";
        return;
    }
    face_ = cairo_ft_font_face_create_for_ft_face(ft, 0);
    // The FreeType face lives until cairo lets go of the font face.
    if (cairo_font_face_set_user_data(face_, &kFtFaceKey, ft, doneFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face_);
        FT_Done_Face(ft);
        face_ = nullptr;
        std::cerr << "tilt_asset_gen: cannot use the font " << ttfPath << "\n";
    }
}

FontFace::~FontFace() {
    if (face_ != nullptr) cairo_font_face_destroy(face_);
}

}  // namespace assets
