// A line of TrueType text. Its content size is the text's extent measured with the real font
// (also headless), so layout that depends on it is the same in every backend. Setting the same
// text again costs nothing. The text colour is the node colour; anchor defaults to (0.5, 0.5).
#pragma once

#include <memory>
#include <string>

#include "engine/scene_graph/node.h"

namespace engine {

class Label : public Node {
public:
    Label();

    // `font` is an asset name such as "Avenir.ttf"; `fontSize` in design units. A font that
    // cannot be read gives one log line; the label then measures 0 x 0 and draws nothing.
    static std::unique_ptr<Label> createWithTTF(const std::string& text, const std::string& font,
                                                float fontSize);

    void setString(const std::string& text);
    const std::string& string() const { return text_; }
    const std::string& font() const { return font_; }
    float fontSize() const { return fontSize_; }

    const char* typeName() const override { return "label"; }

private:
    void measure();

    std::string text_;
    std::string font_;
    float fontSize_ = 0.0f;
};

}  // namespace engine
