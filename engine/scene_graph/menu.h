// Image buttons and the menu that holds them.
// A menu claims a touch that begins on one of its visible items (hit test on the item's
// bounding box, scale included), activates that item when the touch ends on it, and swallows the
// touch. Items are children of their menu and are positioned in the menu's space. An item shows
// that it is pressed while a claimed touch is on it: its selected picture when it has one, and
// drawn darker (kPressedShade of its colour) in any case; its node properties stay as they are.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene_graph/sprite.h"

namespace engine {

class MenuItemImage : public Sprite {
public:
    using Callback = std::function<void(MenuItemImage*)>;

    using Sprite::Sprite;

    // A button of `engine` showing `normal`, and `selected` while a claimed touch is on it.
    static std::unique_ptr<MenuItemImage> create(Engine& engine, const std::string& normal,
                                                 const std::string& selected, Callback callback);

    // Calls the callback with this item, as a touch ending on it does.
    void activate();
    const std::string& normalImage() const { return normal_; }
    const std::string& selectedImage() const { return selected_; }
    void setSelected(bool selected);
    // Whether a claimed touch is on the item now (it is drawn darker).
    bool pressed() const { return pressed_; }

    // How much of its colour a pressed item is drawn with.
    static constexpr float kPressedShade = 0.7f;

    // The Sprite command, darker while pressed.
    void draw(DrawContext& where) const override;
    // "type": "menu_item", "texture".
    void dumpFields(nlohmann::json& out) const override;

private:
    std::string normal_;
    std::string selected_;
    Callback callback_;
    bool pressed_ = false;
};

class Menu : public Node {
public:
    explicit Menu(Engine& engine);

    // A menu of `engine` holding `items` (created with the same engine) in that order (z-order 0
    // each). Its position defaults to (0, 0).
    static std::unique_ptr<Menu> create(Engine& engine,
                                        std::vector<std::unique_ptr<MenuItemImage>> items);

    // "type": "menu".
    void dumpFields(nlohmann::json& out) const override;

private:
    MenuItemImage* itemAt(Vec2 world) const;
    MenuItemImage* tracked_ = nullptr;
};

}  // namespace engine
