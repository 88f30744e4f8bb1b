#include "engine/scene_graph/sprite.h"

#include "engine/engine.h"

namespace engine {

Sprite::Sprite() {
    setAnchor({0.5f, 0.5f});
}

std::unique_ptr<Sprite> Sprite::create() {
    return std::make_unique<Sprite>();
}

std::unique_ptr<Sprite> Sprite::create(const std::string& file) {
    auto sprite = std::make_unique<Sprite>();
    sprite->setTexture(file);
    return sprite;
}

void Sprite::setTexture(const std::string& file) {
    if (file == texture_) return;
    TextureCache& cache = Engine::current().textures();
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
