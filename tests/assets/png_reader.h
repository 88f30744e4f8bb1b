// Reads a generated PNG with cairo and answers un-premultiplied RGBA pixels, for the tests.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace assets_test {

struct Rgba {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 0;
};

// Full path of a generated asset.
inline std::string assetPath(const std::string& name) {
    return std::string(TILT_ASSETS_DIR) + "/" + name;
}

class Png {
public:
    explicit Png(const std::string& path)
        : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(surface_); }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;

    bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }

    // The pixel at column x, row y (rows go down); fully transparent outside the picture.
    Rgba at(int x, int y) const {
        if (!ok() || x < 0 || y < 0 || x >= width() || y >= height()) return {};
        const unsigned char* row =
            cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        const std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(row)[x];
        Rgba p{static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
               static_cast<int>(argb & 0xff), static_cast<int>(argb >> 24)};
        if (p.a > 0 && p.a < 255) {  // cairo stores premultiplied colour
            p.r = p.r * 255 / p.a;
            p.g = p.g * 255 / p.a;
            p.b = p.b * 255 / p.a;
        }
        return p;
    }

private:
    cairo_surface_t* surface_;
};

}  // namespace assets_test
