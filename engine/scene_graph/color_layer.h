// A layer that fills the whole visible area with one colour. The game's scenes derive from it.
#pragma once

#include "engine/scene_graph/node.h"

namespace engine {

class ColorLayer : public Node {
public:
    using Node::Node;

    // Sets the fill colour and takes its engine's visible size as the content size. Returns
    // false only when the layer cannot be initialised (it can always be, here).
    bool initWithColor(Color4 color);
    Color4 fillColor() const { return fill_; }

    // A Fill command of the whole visible area, faded with the opacity down the tree.
    void draw(DrawContext& where) const override;

private:
    Color4 fill_{255, 255, 255, 255};
};

}  // namespace engine
