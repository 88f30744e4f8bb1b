#include "engine/scene_graph/color_layer.h"

#include "engine/engine.h"

namespace engine {

bool ColorLayer::initWithColor(Color4 color) {
    fill_ = color;
    setContentSize(Engine::current().director().visibleSize());
    return true;
}

}  // namespace engine
