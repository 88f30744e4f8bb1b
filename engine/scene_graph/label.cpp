/*
 * Keeps a label's content size in step with its text, font and font size. createWithTTF and
 * setString both finish with measure(), so draw() places the quad from the stored size and
 * measures nothing itself.
 */
#include "engine/scene_graph/label.h"

#include <nlohmann/json.hpp>

#include "engine/scene_graph/draw_context.h"
#include "engine/scene_graph/node_context.h"
#include "engine/services/texture_cache.h"

namespace engine {

Label::Label(Engine& engine) : Node(engine) {
    setAnchor({0.5f, 0.5f});
}

std::unique_ptr<Label> Label::createWithTTF(Engine& engine, const std::string& text,
                                            const std::string& font, float fontSize) {
    auto label = std::make_unique<Label>(engine);
    label->text_ = text;
    label->font_ = font;
    label->fontSize_ = fontSize;
    // Comes after the three fields are set, because it reads all of them.
    label->measure();
    return label;
}

void Label::setString(const std::string& text) {
    // Runs every frame in the play scene: the same text costs one comparison.
    if (text == text_) return;
    text_ = text;
    measure();
}

void Label::measure() {
    Size size;
    context().textures->measureText(font_, fontSize_, text_, size);
    setContentSize(size);
}

void Label::draw(DrawContext& where) const {
    // The reference points into the frame's command vector, so it holds only until another command
    // is appended.
    DrawCommand& c = where.place(DrawCommand::Kind::Label, *this);
    c.font = font_;
    c.text = text_;
    c.fontSize = fontSize_;
}

void Label::dumpFields(nlohmann::json& out) const {
    out["type"] = "label";
    out["text"] = text_;
    out["font"] = font_;
    out["font_size"] = fontSize_;
}

}  // namespace engine
