// A node that draws one texture, or nothing when it has none.
// The content size is the texture's size in pixels, taken from its engine's texture cache (known
// headless too, since layout depends on it). Anchor defaults to the centre (0.5, 0.5).
#pragma once

#include <memory>
#include <string>

#include "engine/scene_graph/node.h"

namespace engine {

struct DrawCommand;

class Sprite : public Node {
public:
    explicit Sprite(Engine& engine);

    // An empty sprite of `engine`: no texture, content size 0 x 0, draws nothing.
    static std::unique_ptr<Sprite> create(Engine& engine);
    // A sprite of `engine` showing the texture file `file` (an asset name such as "green.png").
    // A file that cannot be read gives one line in that engine's log and an empty sprite; never
    // a crash.
    static std::unique_ptr<Sprite> create(Engine& engine, const std::string& file);

    // Shows the whole of another texture from now on; the content size follows it.
    void setTexture(const std::string& file);
    // The texture's asset name, "" for none.
    const std::string& texture() const { return texture_; }

    // A Sprite command when it has a texture.
    void draw(DrawContext& where) const override;
    // "type": "sprite", "texture".
    void dumpFields(nlohmann::json& out) const override;

protected:
    // Appends the Sprite command and returns it, or null when there is no texture.
    DrawCommand* drawTexture(DrawContext& where) const;

private:
    std::string texture_;
};

}  // namespace engine
