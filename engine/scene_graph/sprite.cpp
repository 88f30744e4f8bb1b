/*
 * Draws one texture from the engine's cache and sizes the node to it. An empty texture name is the
 * single mark of an empty sprite, which drawing and the dump both read.
 */
#include "engine/scene_graph/sprite.h"

#include <nlohmann/json.hpp>

#include "engine/scene_graph/draw_context.h"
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
    // Showing the same name again leaves a content size set by hand as it is. After a failed load
    // the name is empty, so the same file is tried again.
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

void Sprite::draw(DrawContext& where) const {
    drawTexture(where);
}

DrawCommand* Sprite::drawTexture(DrawContext& where) const {
    if (texture_.empty()) return nullptr;
    DrawCommand& c = where.place(DrawCommand::Kind::Sprite, *this);
    c.texture = texture_;
    // Handed back so that a subclass can adjust the placed command; it must check for null first.
    return &c;
}

void Sprite::dumpFields(nlohmann::json& out) const {
    out["type"] = "sprite";
    out["texture"] = texture_;
}

}  // namespace engine
