#include "engine/scene_graph/color_layer.h"

#include "engine/director.h"
#include "engine/scene_graph/draw_context.h"
#include "engine/scene_graph/node_context.h"

namespace engine {

bool ColorLayer::initWithColor(Color4 color) {
    fill_ = color;
    setContentSize(context().director->visibleSize());
    return true;
}

void ColorLayer::draw(DrawContext& where) const {
    // Only the fill and the opacity: the whole area, whatever the node's place.
    DrawCommand c;
    c.kind = DrawCommand::Kind::Fill;
    c.fill = fill_;
    c.fill.a = static_cast<std::uint8_t>(c.fill.a * where.opacity + 0.5f);
    c.opacity = where.opacityByte();
    where.out.commands.push_back(c);
}

}  // namespace engine
