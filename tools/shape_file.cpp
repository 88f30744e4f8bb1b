/*
 * Builds the whole property list in memory, one body per side in tag order, then writes it out in
 * one go. The corners come from sidePolygon without widening, so neighbouring bodies meet at their
 * radial edges.
 */
#include "tools/shape_file.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "tools/heptagon_geometry.h"

namespace assets {
namespace {

std::string real(double value) {
    // Fixed notation with four decimals, never an exponent: -215 becomes -215.0000.
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

std::string bodyText(int side) {
    std::string out;
    out += "    <key>" + sideBodyName(side) + "</key><dict>\n";
    out += "      <key>density</key><real>0.1</real>\n";
    out += "      <key>restitution</key><real>0.5</real>\n";
    out += "      <key>friction</key><real>0.5</real>\n";
    // 4294967295 is 2^32 - 1, a 32-bit mask with every bit set.
    out += "      <key>category</key><integer>4294967295</integer>\n";
    out += "      <key>collision</key><integer>4294967295</integer>\n";
    out += "      <key>contact_test</key><integer>0</integer>\n";
    out += "      <key>polygons</key><array>\n";
    // The outer array lists polygons and this inner one is the body's only polygon; its points are
    // x, y pairs in sidePolygon's corner order.
    out += "        <array>";
    for (const Point& p : sidePolygon(side)) {
        out += " <array><real>" + real(p.x) + "</real><real>" + real(p.y) + "</real></array>";
    }
    out += " </array>\n";
    out += "      </array>\n";
    out += "    </dict>\n";
    return out;
}

}  // namespace

std::string shapeFileText() {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict>\n"
        "  <key>format</key><integer>1</integer>\n"
        "  <key>bodies</key><dict>\n";
    for (int side = 1; side <= kSides; ++side) out += bodyText(side);
    out += "  </dict>\n</dict></plist>\n";
    return out;
}

bool writeShapeFile(const std::string& path) {
    std::ofstream file(path, std::ios::binary);
    file << shapeFileText();
    file.close();
    // Closing first flushes the buffer, so this one test covers a failed open, write or flush.
    if (!file) {
        std::cerr << "tilt_asset_gen: cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace assets
