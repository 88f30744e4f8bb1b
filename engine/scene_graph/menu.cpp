#include "engine/scene_graph/menu.h"

#include <nlohmann/json.hpp>

#include "engine/scene_graph/draw_context.h"

namespace engine {

std::unique_ptr<MenuItemImage> MenuItemImage::create(Engine& engine, const std::string& normal,
                                                     const std::string& selected,
                                                     Callback callback) {
    auto item = std::make_unique<MenuItemImage>(engine);
    item->normal_ = normal;
    item->selected_ = selected;
    item->callback_ = std::move(callback);
    item->setTexture(normal);
    return item;
}

void MenuItemImage::activate() {
    if (callback_) callback_(this);
}

void MenuItemImage::setSelected(bool selected) {
    pressed_ = selected;
    if (selected_.empty()) return;
    setTexture(selected ? selected_ : normal_);
}

void MenuItemImage::draw(DrawContext& where) const {
    DrawCommand* c = drawTexture(where);
    if (c == nullptr || !pressed_) return;
    auto shade = [](std::uint8_t v) {
        return static_cast<std::uint8_t>(static_cast<float>(v) * kPressedShade);
    };
    c->color = {shade(c->color.r), shade(c->color.g), shade(c->color.b)};
}

void MenuItemImage::dumpFields(nlohmann::json& out) const {
    Sprite::dumpFields(out);
    out["type"] = "menu_item";
}

Menu::Menu(Engine& engine) : Node(engine) {
    TouchListener listener;
    listener.swallow = true;
    listener.began = [this](const Touch& touch) {
        MenuItemImage* item = itemAt(touch.location);
        if (item == nullptr) return false;
        tracked_ = item;
        item->setSelected(true);
        return true;
    };
    listener.ended = [this](const Touch& touch) {
        MenuItemImage* item = tracked_;
        tracked_ = nullptr;
        if (item == nullptr) return;
        item->setSelected(false);
        if (itemAt(touch.location) == item) item->activate();
    };
    addTouchListener(std::move(listener));
}

std::unique_ptr<Menu> Menu::create(Engine& engine,
                                   std::vector<std::unique_ptr<MenuItemImage>> items) {
    auto menu = std::make_unique<Menu>(engine);
    for (auto& item : items) {
        if (item) menu->addChild(std::move(item), 0);
    }
    return menu;
}

void Menu::dumpFields(nlohmann::json& out) const {
    out["type"] = "menu";
}

MenuItemImage* Menu::itemAt(Vec2 world) const {
    const auto& items = children();
    // Front-most first.
    for (std::size_t i = items.size(); i-- > 0;) {
        auto* item = dynamic_cast<MenuItemImage*>(items[i].get());
        if (item == nullptr || !item->visible()) continue;
        // The item's rectangle in world space, scale (and rotation) included.
        const Vec2 p = item->toLocal(world);
        const Size s = item->contentSize();
        if (p.x >= 0.0f && p.y >= 0.0f && p.x <= s.width && p.y <= s.height) return item;
    }
    return nullptr;
}

}  // namespace engine
