#include "engine/scene_graph/menu.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/event_dispatcher.h"
#include "engine/scene_graph/draw_context.h"
#include "engine/scene_graph/node_context.h"
#include "engine/services/trace.h"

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
    // Without a selected picture the normal one stays, and pressed_ alone shows the press, through
    // the shade in draw().
    if (selected_.empty()) return;
    setTexture(selected ? selected_ : normal_);
}

namespace {

// The menu that holds `item`, if it is a menu's.
const Menu* menuOf(const MenuItemImage& item) {
    return dynamic_cast<const Menu*>(item.parent());
}

bool focusedItem(const MenuItemImage& item) {
    const Menu* menu = menuOf(item);
    return menu != nullptr && menu->focused() == &item;
}

}  // namespace

void MenuItemImage::draw(DrawContext& where) const {
    const Size size = contentSize();
    // The size test also guards the divisions below.
    if (focusedItem(*this) && size.width > 0.0f && size.height > 0.0f) {
        // The halo: the item's own picture, dark and a margin larger all round, behind it.
        DrawCommand* halo = drawTexture(where);
        if (halo != nullptr) {
            // Dividing by the size makes the margin the same at any scale: an item 100 wide at
            // scale 0.5 gets a halo 50 + 2 * kFocusMargin wide.
            halo->scaleX = where.scaleX + 2.0f * kFocusMargin / size.width;
            halo->scaleY = where.scaleY + 2.0f * kFocusMargin / size.height;
            halo->color = kFocusColour;
        }
    }
    DrawCommand* c = drawTexture(where);
    if (c == nullptr || !pressed_) return;
    auto shade = [](std::uint8_t v) {
        return static_cast<std::uint8_t>(static_cast<float>(v) * kPressedShade);
    };
    c->color = {shade(c->color.r), shade(c->color.g), shade(c->color.b)};
}

void MenuItemImage::dumpFields(nlohmann::json& out) const {
    Sprite::dumpFields(out);
    // Set after the base's fields, so that this type is the one that stays.
    out["type"] = "menu_item";
    if (focusedItem(*this)) out["focused"] = true;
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
        if (itemAt(touch.location) == item) {
            item->activate();
            settleFocus();
        }
    };
    addTouchListener(std::move(listener));
    context().events->addMenuKeyHandler(this, [this](MenuKey key) { return takeKey(key); });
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
        // toLocal() has undone the scale, so the point is compared with the unscaled size; the
        // edges count as inside.
        if (p.x >= 0.0f && p.y >= 0.0f && p.x <= s.width && p.y <= s.height) return item;
    }
    return nullptr;
}

}  // namespace engine

namespace engine {

const std::vector<MenuItemImage*>& Menu::order() const {
    // An order that was set counts even when empty: current() is then null and takeKey() takes no
    // key.
    if (orderSet_) return order_;
    // Refilled each time (the menu's items may have been added since); no allocation once it
    // has held them all.
    defaultOrder_.clear();
    for (const auto& child : children()) {
        if (auto* item = dynamic_cast<MenuItemImage*>(child.get())) defaultOrder_.push_back(item);
    }
    return defaultOrder_;
}

void Menu::setFocusOrder(const std::vector<MenuItemImage*>& order) {
    // Only this menu's items, checked now: they live as long as the menu, others may not.
    order_.clear();
    for (MenuItemImage* item : order) {
        if (item != nullptr && item->parent() == this) order_.push_back(item);
    }
    orderSet_ = true;
}

void Menu::setFirstFocus(MenuItemImage* item) {
    // Ignored once the focus is shown, so it cannot move a focus the player already sees.
    if (!focusShown_) focus_ = item;
}

MenuItemImage* Menu::current() const {
    const std::vector<MenuItemImage*>& items = order();
    MenuItemImage* chosen = focus_;
    // Only the pointer is compared here, so a focus_ outside the order is replaced by the first
    // item without being dereferenced.
    if (std::find(items.begin(), items.end(), chosen) == items.end()) {
        chosen = items.empty() ? nullptr : items.front();
    }
    if (chosen == nullptr || chosen->visible()) return chosen;
    // Hidden: the shown item nearest to it takes the focus.
    MenuItemImage* nearest = nullptr;
    float best = 0.0f;
    for (MenuItemImage* item : items) {
        if (!item->visible()) continue;
        const Vec2 d{item->position().x - chosen->position().x,
                     item->position().y - chosen->position().y};
        const float distance = d.x * d.x + d.y * d.y;
        // Squared distances rank the same as real ones: offsets (30, 40) give 2500 and beat (0,
        // 60) with 3600. On a tie the earlier item in the order stays.
        if (nearest == nullptr || distance < best) {
            nearest = item;
            best = distance;
        }
    }
    return nearest;
}

MenuItemImage* Menu::focused() const {
    return focusShown_ ? current() : nullptr;
}

void Menu::focus(MenuItemImage* item) {
    focus_ = item;
    focusShown_ = true;
    traceFocus(item);
}

void Menu::traceFocus(const MenuItemImage* item) {
    if (item == nullptr || item == traced_) return;
    traced_ = item;
    context().trace->record("focus", nlohmann::ordered_json{{"item", item->normalImage()}});
}

void Menu::settleFocus() {
    if (focusShown_) traceFocus(current());
}

bool Menu::takeKey(MenuKey key) {
    MenuItemImage* at = current();
    if (at == nullptr) return false;
    if (key == MenuKey::Press) {
        focus(at);
        at->activate();
        settleFocus();
        return true;
    }
    if (!focusShown_) {
        focus(at);
        return true;
    }
    const bool forward = key == MenuKey::Next || key == MenuKey::Down || key == MenuKey::Right;
    const std::vector<MenuItemImage*>& items = order();
    const auto n = static_cast<std::ptrdiff_t>(items.size());
    std::ptrdiff_t i = std::find(items.begin(), items.end(), at) - items.begin();
    // The next shown item that way, round the end; `at` itself when it is the only one.
    for (std::ptrdiff_t step = 0; step < n; ++step) {
        i = (i + (forward ? 1 : n - 1)) % n;
        if (items[static_cast<std::size_t>(i)]->visible()) break;
    }
    focus(items[static_cast<std::size_t>(i)]);
    return true;
}

}  // namespace engine
