// Menu keys: the running scene's shown menu takes them and walks its focus; where no menu takes
// them, the keys that stand for taps tap where the platform said. The focus halo is drawn only
// while the focus shows, and a hidden focused item hands the focus to the nearest shown one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene_graph/menu.h"
#include "engine/scene_graph/node.h"
#include "tests/engine/engine_fixture.h"

namespace {

using engine::MenuKey;

class FocusTest : public EngineTest {
protected:
    FocusTest() {
        scene_ = run("FocusScene");
        // Touches the menu leaves go to the layer behind it.
        engine::TouchListener behind;
        behind.began = [this](const engine::Touch& t) {
            touchedAt_.push_back(t.location.x);
            return false;
        };
        scene_->addTouchListener(behind);
        std::vector<std::unique_ptr<engine::MenuItemImage>> items;
        const struct {
            const char* picture;
            float y;
        } column[] = {{"a.png", 300.0f}, {"b.png", 200.0f}, {"c.png", 150.0f}};
        for (const auto& c : column) {
            platform_->setImageSize(c.picture, {100.0f, 40.0f});
            auto item = engine::MenuItemImage::create(
                *engine_, c.picture, c.picture,
                [this, c](engine::MenuItemImage*) { pressed_.push_back(c.picture); });
            item->setPosition({200.0f, c.y});
            items.push_back(std::move(item));
        }
        auto menu = engine::Menu::create(*engine_, std::move(items));
        for (const auto& child : menu->children()) {
            items_.push_back(static_cast<engine::MenuItemImage*>(child.get()));
        }
        menu_ = scene_->addChild(std::move(menu), 1);
        tick();
    }

    void press(MenuKey key, float tapX = 10.0f) {
        engine::InputEvent ev;
        ev.type = engine::InputEvent::Type::MenuKey;
        ev.menuKey = key;
        ev.position = {tapX, 667.0f};
        platform_->push(ev);
        tick();
    }
    std::string focused() const {
        return menu_->focused() ? menu_->focused()->normalImage() : "none";
    }
    // The draw commands of `picture`: its colour's red channel, one entry per command.
    std::vector<int> drawnReds(const std::string& picture) const {
        std::vector<int> reds;
        for (const auto& c : engine_->buildDrawList().commands) {
            if (c.texture == picture) reds.push_back(c.color.r);
        }
        return reds;
    }

    engine::Scene* scene_ = nullptr;
    engine::Menu* menu_ = nullptr;
    std::vector<engine::MenuItemImage*> items_;
    std::vector<std::string> pressed_;
    std::vector<float> touchedAt_;
};

TEST_F(FocusTest, TheFirstKeyShowsTheFocusWhereItStartsAndTheHaloFollowsIt) {
    menu_->setFirstFocus(items_[1]);
    EXPECT_EQ(focused(), "none");
    EXPECT_EQ(drawnReds("b.png"), std::vector<int>{255});
    press(MenuKey::Up);
    EXPECT_EQ(focused(), "b.png");
    // The halo, dark, first; then the item as it always is.
    EXPECT_EQ(drawnReds("b.png"), (std::vector<int>{engine::MenuItemImage::kFocusColour.r, 255}));
    engine::DrawCommand halo;
    for (const auto& c : engine_->buildDrawList().commands) {
        if (c.texture == "b.png") {
            halo = c;
            break;
        }
    }
    EXPECT_FLOAT_EQ(halo.scaleX, 1.0f + 2.0f * engine::MenuItemImage::kFocusMargin / 100.0f);
    EXPECT_FLOAT_EQ(halo.scaleY, 1.0f + 2.0f * engine::MenuItemImage::kFocusMargin / 40.0f);
    press(MenuKey::Up);
    EXPECT_EQ(focused(), "a.png");
    EXPECT_EQ(drawnReds("b.png"), std::vector<int>{255});
    EXPECT_EQ(events("focus").size(), 2u);
    EXPECT_EQ(events("focus").back().json["item"], "a.png");
}

TEST_F(FocusTest, AHiddenFocusedItemHandsTheFocusToTheNearestShownOne) {
    // An item of no menu (a button left out of it) is left out of the order too.
    auto stray = engine::MenuItemImage::create(*engine_, "stray.png", "stray.png", nullptr);
    menu_->setFocusOrder({stray.get(), items_[2], items_[1], items_[0]});
    stray.reset();
    press(MenuKey::Next);  // shows it on c.png, the first of the order
    press(MenuKey::Next);
    EXPECT_EQ(focused(), "b.png");
    items_[1]->setVisible(false);
    EXPECT_EQ(focused(), "c.png");  // 50 units away; a.png is 100
    press(MenuKey::Next);           // walks on from c.png, skipping the hidden b.png
    EXPECT_EQ(focused(), "a.png");
    press(MenuKey::Press);
    EXPECT_EQ(pressed_, std::vector<std::string>{"a.png"});
    EXPECT_TRUE(touchedAt_.empty());
}

// Two buttons that swap in place when pressed (the results screen's mode buttons): the focus
// passes to the one shown, by a key or by a tap, and the trace names it each time.
TEST_F(FocusTest, AButtonThatHidesItselfWhenPressedHandsTheFocusOnAndTheTraceSaysSo) {
    menu_->setVisible(false);  // the fixture's menu leaves the keys to this one
    std::vector<std::unique_ptr<engine::MenuItemImage>> items;
    engine::MenuItemImage* pair[2] = {nullptr, nullptr};
    for (const char* picture : {"m0.png", "m1.png", "t.png"}) {
        platform_->setImageSize(picture, {100.0f, 40.0f});
        auto item = engine::MenuItemImage::create(*engine_, picture, picture,
                                                  [&pair](engine::MenuItemImage* pressed) {
                                                      const bool first = pressed == pair[0];
                                                      pair[0]->setVisible(!first);
                                                      pair[1]->setVisible(first);
                                                  });
        item->setPosition({400.0f, picture[0] == 't' ? 500.0f : 600.0f});
        items.push_back(std::move(item));
    }
    pair[0] = items[0].get();
    pair[1] = items[1].get();
    pair[1]->setVisible(false);
    engine::Menu* swapping = scene_->addChild(engine::Menu::create(*engine_, std::move(items)), 2);
    const auto named = [this] {
        std::vector<std::string> out;
        for (const auto& e : events("focus")) out.push_back(e.json["item"]);
        return out;
    };

    press(MenuKey::Next);   // shows the focus on m0
    press(MenuKey::Press);  // m0 gives way to m1, which has the focus now
    ASSERT_NE(swapping->focused(), nullptr);
    EXPECT_EQ(swapping->focused()->normalImage(), "m1.png");
    press(MenuKey::Press);  // and back
    EXPECT_EQ(named(), (std::vector<std::string>{"m0.png", "m1.png", "m0.png"}));
    // A tap on the focused button swaps it too.
    platform_->touchDown({400.0f, 600.0f});
    platform_->touchUp({400.0f, 600.0f});
    tick();
    EXPECT_EQ(swapping->focused()->normalImage(), "m1.png");
    press(MenuKey::Next);  // walks on from m1
    press(MenuKey::Previous);
    EXPECT_EQ(named(), (std::vector<std::string>{"m0.png", "m1.png", "m0.png", "m1.png", "t.png",
                                                 "m1.png"}));
    // A tap on t.png, whose press brings m0 back: the focus on m1 passes to it.
    platform_->touchDown({400.0f, 500.0f});
    platform_->touchUp({400.0f, 500.0f});
    tick();
    EXPECT_EQ(named().size(), 7u);
    EXPECT_EQ(named().back(), "m0.png");
}

TEST_F(FocusTest, KeysNoShownMenuTakesTapWherePlatformSaysOrDoNothing) {
    const struct {
        const char* name;
        bool menuShown;
        bool itemsShown;
        MenuKey key;
        std::vector<std::string> pressed;
        std::vector<float> tapped;
    } cases[] = {
        {"menu shown: Press presses the focused item", true, true, MenuKey::Press, {"a.png"}, {}},
        {"menu shown: Left moves the focus", true, true, MenuKey::Left, {}, {}},
        {"menu hidden: Press taps", false, true, MenuKey::Press, {}, {375.0f}},
        {"menu hidden: Left taps", false, true, MenuKey::Left, {}, {187.5f}},
        {"menu hidden: Right taps", false, true, MenuKey::Right, {}, {562.5f}},
        {"menu hidden: Next does nothing", false, true, MenuKey::Next, {}, {}},
        {"menu hidden: Down does nothing", false, true, MenuKey::Down, {}, {}},
        {"every item hidden: Press taps", true, false, MenuKey::Press, {}, {375.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pressed_.clear();
        touchedAt_.clear();
        menu_->setVisible(c.menuShown);
        for (auto* item : items_) item->setVisible(c.itemsShown);
        const float x = c.key == MenuKey::Left ? 187.5f : c.key == MenuKey::Right ? 562.5f : 375.0f;
        press(c.key, x);
        EXPECT_EQ(pressed_, c.pressed);
        EXPECT_EQ(touchedAt_, c.tapped);
    }
}

TEST_F(FocusTest, ACoveredScenesMenuTakesNoKeys) {
    push("Cover");
    tick();
    press(MenuKey::Press, 375.0f);
    press(MenuKey::Next);
    EXPECT_TRUE(pressed_.empty());
    EXPECT_EQ(focused(), "none");
    // The cover has no menu: Press was its tap, traced as a tap is.
    const auto touches = events("touch");
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].json["phase"], "began");
    EXPECT_EQ(touches[0].json["x"], 375.0);
}

}  // namespace
