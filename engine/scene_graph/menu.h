// Image buttons and the menu that holds them.
// A menu claims a touch that begins on one of its visible items (hit test on the item's
// bounding box, scale included), activates that item when the touch ends on it, and swallows the
// touch. Items are children of their menu and are positioned in the menu's space. An item shows
// that it is pressed while a claimed touch is on it: its selected picture when it has one, and
// drawn darker (kPressedShade of its colour) in any case; its node properties stay as they are.
//
// Keyboard and pad focus: while its scene runs and it is shown, a menu takes the menu keys
// (MenuKey). The focus walks a focus order of its items (default: the items in menu order),
// skipping hidden ones and wrapping round; Next, Down and Right go forward, Previous, Up and Left
// back. No focus shows until the first menu key: that key shows it on the first focus (default:
// the first item in the order) without moving it. Press activates the focused item, as a tap on
// it does. A focused item that is hidden hands the focus to the shown item nearest to it (so two
// items that swap in place keep it). The focused item is drawn with a halo (kFocusMargin units
// round it, kFocusColour) and dumped with "focused": true; the trace records "focus" with the
// item's picture when the shown focus changes: by a menu key, or by what pressing an item did
// (a pressed button that hides itself for one in its place hands the focus on). A menu with no
// shown item in its order leaves the keys to others.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform.h"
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

    // How far the focus halo reaches beyond the item, design units.
    static constexpr float kFocusMargin = 8.0f;
    // The halo's colour (the item's picture tinted with it, drawn behind the item).
    static constexpr Color3 kFocusColour{40, 40, 40};

    // The Sprite command, darker while pressed; the focus halo first while focused.
    void draw(DrawContext& where) const override;
    // "type": "menu_item", "texture"; "focused": true only while the focus shows on it.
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

    // The focus order: items of this menu (others, and items not yet added, are left out),
    // hidden ones included (they are skipped while hidden). Default: the items in menu order.
    void setFocusOrder(const std::vector<MenuItemImage*>& order);
    // The item the focus shows on first; default the first item of the order.
    void setFirstFocus(MenuItemImage* item);
    // The item the focus shows on, or null while no focus shows.
    MenuItemImage* focused() const;
    // Handles a menu key (see the top of this file); false when no item in the order is shown.
    bool takeKey(MenuKey key);

private:
    MenuItemImage* itemAt(Vec2 world) const;
    // The focus order as it stands (the default when none was set).
    const std::vector<MenuItemImage*>& order() const;
    // The item the focus is on, shown or not: the chosen one, or the shown item nearest to it
    // when it is hidden; null when no item of the order is shown.
    MenuItemImage* current() const;
    void focus(MenuItemImage* item);
    // Records "focus" for `item` when it is not the item the trace named last.
    void traceFocus(const MenuItemImage* item);
    // After an item was activated: traces the shown focus if pressing moved it (the pressed item
    // hid itself).
    void settleFocus();

    MenuItemImage* tracked_ = nullptr;
    std::vector<MenuItemImage*> order_;
    bool orderSet_ = false;
    mutable std::vector<MenuItemImage*> defaultOrder_;  // order() without a set order
    MenuItemImage* focus_ = nullptr;  // the chosen item; null: the first of the order
    bool focusShown_ = false;
    const MenuItemImage* traced_ = nullptr;  // the item the last "focus" event named
};

}  // namespace engine
