#include "player/screen.h"

#include <typeinfo>

#include "engine/scene_graph/label.h"
#include "engine/scene_graph/menu.h"
#include "engine/scene_graph/scene.h"
#include "engine/scene_graph/sprite.h"

namespace player {
namespace {

// Colours of sides 1..7, clockwise from the bottom at rotation 0.
constexpr const char* kSideTextures[] = {"green.png", "red.png",    "orange.png", "gray.png",
                                         "blue.png",  "yellow.png", "purple.png"};

// Nodes are told apart by their exact class (typeid, a look at the node's type) instead of up
// to three dynamic_casts per node: those were 7 % of a headless frame. The game has no classes
// derived from MenuItemImage, Sprite or Label besides MenuItemImage itself; one that is added must
// be listed here.
void visit(const engine::Node& node, Screen& out) {
    if (!node.visible()) return;
    const std::type_info& kind = typeid(node);
    if (kind == typeid(engine::MenuItemImage)) {
        const auto& item = static_cast<const engine::MenuItemImage&>(node);
        out.buttons.push_back({item.texture(), item.worldPosition()});
        if (item.texture() == "tryagain.png") out.kind = ScreenKind::Results;
    } else if (kind == typeid(engine::Sprite)) {
        const auto& sprite = static_cast<const engine::Sprite&>(node);
        const std::string& tex = sprite.texture();
        if (tex == "heptagon.png") {
            out.hasHeptagon = true;
            out.heptagonCentre = sprite.worldPosition();
            out.heptagonSize = sprite.contentSize();
            out.heptagonRotation = sprite.worldRotation();
            out.kind = ScreenKind::Play;
        } else if (tex == "title.png") {
            if (out.kind == ScreenKind::Unknown) out.kind = ScreenKind::Title;
        } else if (!out.hasBall && sideOfTexture(tex) != 0) {
            out.hasBall = true;
            out.ballTexture = tex;
            out.ball = sprite.worldPosition();
        }
    } else if (kind == typeid(engine::Label)) {
        const auto& label = static_cast<const engine::Label&>(node);
        if (out.scoreText.empty()) out.scoreText = label.string();
    }
    for (const auto& child : node.children()) visit(*child, out);
}

}  // namespace

const Button* Screen::button(const char* texture) const {
    for (const Button& b : buttons)
        if (b.texture == texture) return &b;
    return nullptr;
}

void look(engine::Engine& engine, Screen& out) {
    out.kind = ScreenKind::Unknown;
    out.visibleSize = engine.director().visibleSize();
    out.hasBall = false;
    out.hasHeptagon = false;
    out.scoreText.clear();
    out.buttons.clear();
    if (const engine::Scene* scene = engine.director().runningScene()) visit(*scene, out);
    // A heptagon or a try-again button decides the screen; the title picture only when neither.
    if (out.kind != ScreenKind::Play) out.scoreText.clear();
}

int sideOfTexture(const std::string& texture) {
    for (int i = 0; i < 7; ++i)
        if (texture == kSideTextures[i]) return i + 1;
    return 0;
}

const char* textureOfSide(int side) {
    return side >= 1 && side <= 7 ? kSideTextures[side - 1] : "";
}

}  // namespace player
