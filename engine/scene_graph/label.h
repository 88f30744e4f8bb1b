// A line of TrueType text. Its content size is the text's extent measured with the real font
// by its engine's texture cache (also headless), so layout that depends on it is the same in every
// backend. Setting the same text again costs nothing. The text colour is the node colour; anchor
// defaults to (0.5, 0.5).
#pragma once

#include <memory>
#include <string>

#include "engine/scene_graph/node.h"

namespace engine {

class Label : public Node {
public:
    explicit Label(Engine& engine);

    // A label of `engine`. `font` is an asset name such as "Avenir.ttf"; `fontSize` in design
    // units. A font that cannot be read gives one line in that engine's log; the label then
    // measures 0 x 0.
    static std::unique_ptr<Label> createWithTTF(Engine& engine, const std::string& text,
                                                const std::string& font, float fontSize);

    void setString(const std::string& text);
    const std::string& string() const { return text_; }
    const std::string& font() const { return font_; }
    float fontSize() const { return fontSize_; }

    // A Label command.
    void draw(DrawContext& where) const override;
    // "type": "label", "text", "font", "font_size".
    void dumpFields(nlohmann::json& out) const override;

private:
    void measure();

    std::string text_;
    std::string font_;
    float fontSize_ = 0.0f;
};

}  // namespace engine
