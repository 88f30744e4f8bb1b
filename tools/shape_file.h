// Writes the shape file "physics/multiple.plist": an XML property list with one body per side of
// the heptagon ("heptagon", "heptagon2" .. "heptagon7"), each one convex polygon of four vertices
// in units relative to the picture's centre, y up, counter-clockwise, with the default material
// and all filter bits set. The layout is documented in docs/shape-file.md.
#pragma once

#include <string>

namespace assets {

// The whole file's text.
std::string shapeFileText();

// Writes shapeFileText() to `path`; false (with a message on stderr) when it cannot.
bool writeShapeFile(const std::string& path);

}  // namespace assets
