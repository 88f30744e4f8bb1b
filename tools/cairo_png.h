// Drawing a PNG file with cairo: the canvas every picture of the generator is painted on.
//
// Invariants: the canvas is ARGB, fully transparent before `draw` runs, anti-aliased at the best
// setting; a failure (cairo's or the file's) is reported once on stderr with the file name.
// `draw` always works in the picture's 1x pixels: at scale s the canvas is s times wider and
// higher and cairo's user space is scaled by s, so the same vector drawing fills it. At scale 1
// nothing is scaled (the 1x files are what they were before there were variants).
#pragma once

#include <cairo.h>

#include <iostream>
#include <string>

namespace assets {

// Runs `draw(cairo_t*)` on a transparent canvas of w x h px at `scale` (a canvas of w * scale x
// h * scale px) and writes it to `path`. Returns false (with a message on stderr) when drawing
// failed or the file cannot be written.
template <typename Draw>
bool paintPng(const std::string& path, int w, int h, int scale, Draw draw) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * scale, h * scale);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    if (scale != 1) cairo_scale(cr, scale, scale);
    draw(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::cerr << "tilt_asset_gen: cannot write " << path << ": "
                  << cairo_status_to_string(status) << "\n";
        return false;
    }
    return true;
}

// The same at scale 1: the canvas is w x h px.
template <typename Draw>
bool paintPng(const std::string& path, int w, int h, Draw draw) {
    return paintPng(path, w, h, 1, draw);
}

}  // namespace assets
