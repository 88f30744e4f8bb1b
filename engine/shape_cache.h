// Loads a shape file once and hands out a new, unattached physics body by name each time it is
// asked. The file format is documented in docs/shape-file.md. Failures (missing or malformed
// file, unknown name) give one log line naming the file, the body and what is wrong; the call
// then returns an empty result and the game goes on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/physics_body.h"

namespace engine {

class ShapeCache {
public:
    ShapeCache();
    ~ShapeCache();

    // Loads the shape file `file` (an asset name, "physics/multiple.plist"). Returns false on
    // failure (logged). Loading again replaces what was loaded.
    bool addShapesWithFile(const std::string& file);
    // A new body with the named body's polygons, material and filter bits, or null (logged).
    std::unique_ptr<PhysicsBody> createBody(const std::string& name) const;
    // The names loaded, in file order.
    std::vector<std::string> names() const;

private:
    struct Shape;
    struct Entry;
    std::string file_;
    std::vector<Entry> entries_;
};

}  // namespace engine
