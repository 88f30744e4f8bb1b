// Where a node is drawn and the list its draw commands go to (internal to the engine). The
// engine's drawing walks the running scene in draw order, fills one of these per node (its
// transform accumulated down the tree) and asks the node's own Node::draw for its commands.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/platform.h"
#include "engine/scene_graph/node.h"

namespace engine {

struct DrawContext {
    explicit DrawContext(DrawList& list) : out(list) {}

    // The commands of the frame, back to front.
    DrawList& out;
    // The world position of the node's anchor point, design units.
    Vec2 worldAnchor;
    // Rotation (degrees clockwise) and scale accumulated from the scene down to the node.
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Opacity 0..1 multiplied down the tree.
    float opacity = 1.0f;

    // The accumulated opacity as a command carries it, 0..255.
    std::uint8_t opacityByte() const { return static_cast<std::uint8_t>(255.0f * opacity + 0.5f); }
    // Appends a command of `kind` placed, sized, turned, scaled, tinted and faded as `node` is
    // here, and returns it for the node to add what is its own (texture, text).
    DrawCommand& place(DrawCommand::Kind kind, const Node& node) {
        DrawCommand c;
        c.kind = kind;
        c.position = worldAnchor;
        c.anchor = node.anchor();
        c.size = node.contentSize();
        c.scaleX = scaleX;
        c.scaleY = scaleY;
        c.rotation = rotation;
        c.color = node.color();
        c.opacity = opacityByte();
        out.commands.push_back(std::move(c));
        return out.commands.back();
    }
};

}  // namespace engine
