#include "engine/scene_graph/color_layer.h"

#include "engine/director.h"
#include "engine/scene_graph/node_context.h"

namespace engine {

bool ColorLayer::initWithColor(Color4 color) {
    fill_ = color;
    setContentSize(context().director->visibleSize());
    return true;
}

}  // namespace engine
