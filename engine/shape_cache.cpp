#include "engine/shape_cache.h"

namespace engine {

struct ShapeCache::Shape {};
struct ShapeCache::Entry {};

ShapeCache::ShapeCache() = default;
ShapeCache::~ShapeCache() = default;

bool ShapeCache::addShapesWithFile(const std::string&) {
    return false;
}

std::unique_ptr<PhysicsBody> ShapeCache::createBody(const std::string&) const {
    return nullptr;
}

std::vector<std::string> ShapeCache::names() const {
    return {};
}

}  // namespace engine
