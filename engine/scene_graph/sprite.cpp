#include "engine/scene_graph/sprite.h"

#include "engine/scene_graph/node_context.h"
#include "engine/services/texture_cache.h"

namespace engine {

Sprite::Sprite(Engine& engine) : Node(engine) {
    setAnchor({0.5f, 0.5f});
}

std::unique_ptr<Sprite> Sprite::create(Engine& engine) {
    return std::make_unique<Sprite>(engine);
}

std::unique_ptr<Sprite> Sprite::create(Engine& engine, const std::string& file) {
    auto sprite = std::make_unique<Sprite>(engine);
    sprite->setTexture(file);
    return sprite;
}

void Sprite::setTexture(const std::string& file) {
    if (file == texture_) return;
    TextureCache& cache = *context().textures;
    if (file.empty() || !cache.addImage(file)) {
        // Unreadable (logged once by the cache): an empty sprite that draws nothing.
        texture_.clear();
        setContentSize({});
        return;
    }
    texture_ = file;
    setContentSize(cache.sizeOf(file));
}

}  // namespace engine
