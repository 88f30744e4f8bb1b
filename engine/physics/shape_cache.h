// Loads a shape file once (its bytes read through the platform, by asset name) and hands out a new,
// unattached physics body by name each time it is asked. The file format and the bounds of its
// numbers are documented in docs/shape-file.md. Failures (missing or malformed file, a body that
// breaks the format or the bounds, unknown name) give one log line naming the file, the body and
// what is wrong; the call then returns an empty result and the game goes on.
//
// Invariants: every body the cache lists can be made, and its polygons are convex, with at least
// three points each, coordinates and material within the bounds, so the physics world never sees
// a non-finite area, mass or moment.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/physics_body.h"

namespace pugi {
class xml_document;
}

namespace engine {

class Log;
class Platform;

class ShapeCache {
public:
    // Reads shape files through `platform`, logs to `log` (neither owned; both must outlive the
    // cache). `assetsDir` is the platform's asset folder (PlatformLink::assetsDir), only to name
    // the file in the line for a file that cannot be read; nothing is opened here.
    ShapeCache(Platform& platform, Log& log, std::string assetsDir);
    ~ShapeCache();

    // Loads the shape file `file` (an asset name, "physics/multiple.plist"). Returns false on
    // failure (logged). Loading again replaces what was loaded.
    bool addShapesWithFile(const std::string& file);
    // Loads a shape file from its text, as addShapesWithFile does from the asset; `name` stands
    // for the file in log lines and in the unknown-body message.
    bool loadText(const std::string& text, const std::string& name = "(text)");
    // A new body with the named body's polygons, material and filter bits, or null (logged).
    std::unique_ptr<PhysicsBody> createBody(const std::string& name) const;
    // The names loaded, in file order.
    std::vector<std::string> names() const;

private:
    struct Entry;
    // Reads the bodies of a parsed file and replaces the loaded ones; false if any is refused.
    bool load(const pugi::xml_document& doc, const std::string& name);
    Platform* platform_;
    Log* log_;
    std::string assetsDir_;
    std::string file_;
    std::vector<Entry> entries_;
};

}  // namespace engine
