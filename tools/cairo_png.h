// Drawing a PNG file with cairo: the canvas every picture of the generator is painted on.
//
// Invariants: the canvas is ARGB, fully transparent before `draw` runs, anti-aliased at the best
// setting; a failure (cairo's or the file's) is reported once on stderr with the file name.
#pragma once

#include <cairo.h>

#include <iostream>
#include <string>

namespace assets {

// Runs `draw(cairo_t*)` on a transparent w x h px canvas and writes it to `path`. Returns false
// (with a message on stderr) when drawing failed or the file cannot be written.
template <typename Draw>
bool paintPng(const std::string& path, int w, int h, Draw draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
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

}  // namespace assets
