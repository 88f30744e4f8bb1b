// Touch dispatch: front-most node first (reverse draw order, z then insertion order), invisible
// subtrees skipped, claiming and swallowing, and menus that activate an item only when the touch
// ends on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene_graph/menu.h"
#include "engine/scene_graph/node.h"
#include "engine/scene_graph/sprite.h"
#include "tests/engine/engine_fixture.h"

using engine::Node;

// Fixture whose listeners append their names to began_ and ended_. The logs grow over a whole
// test, so a test that taps more than once must clear them or count on the sum. Touches given to
// platform_ are dispatched by a later tick().
class TouchTest : public EngineTest {
protected:
    TouchTest() { scene_ = run("TouchScene"); }

    // A node named `name` whose listener logs its began/ended and claims when asked to.
    Node* listening(Node* parent, const std::string& name, int z, bool claims = false,
                    bool swallow = false) {
        Node* n = parent->addChild(Node::create(*engine_), z);
        n->setName(name);
        engine::TouchListener l;
        l.swallow = swallow;
        // The name and the claim are captured by value, since the listener runs long after this
        // call has returned. It never looks at the touch's position, so where a tap lands does not
        // matter to these nodes.
        l.began = [this, name, claims](const engine::Touch&) {
            began_.push_back(name);
            return claims;
        };
        l.ended = [this, name](const engine::Touch&) { ended_.push_back(name); };
        n->addTouchListener(l);
        return n;
    }
    // Down and up are both queued before the one tick, so a listener that claims gets its began
    // and its ended in the same frame.
    void tap(engine::Vec2 p = {1.0f, 1.0f}) {
        platform_->touchDown(p);
        platform_->touchUp(p);
        tick();
    }

    engine::Scene* scene_;
    std::vector<std::string> began_;
    std::vector<std::string> ended_;
};

TEST_F(TouchTest, AsksFrontMostNodeFirstAndSkipsInvisibleSubtrees) {
    Node* layer = listening(scene_, "layer", 0);
    listening(layer, "a", 0);
    // Same z as "a" but added later, so it is drawn over "a" and asked before it.
    listening(layer, "b", 0);
    // A negative z draws the child before its own parent, so it is asked after "layer" itself.
    listening(layer, "behind", -1);
    Node* front = listening(layer, "front", 1);
    listening(front, "front.child", 0);
    listening(front, "front.under", -1);
    Node* hidden = listening(layer, "hidden", 0);
    hidden->setVisible(false);
    listening(hidden, "hidden.child", 0);
    Node* plain = layer->addChild(Node::create(*engine_), 0);  // no listener of its own
    listening(plain, "plain.child", 0);
    // Listeners hear touches only from the frame after they were added, so one frame has to pass
    // before the tap.
    tick();
    tap();
    // Draw order: behind, layer, a, b, plain.child, front.under, front, front.child.
    EXPECT_EQ(began_, (std::vector<std::string>{"front.child", "front", "front.under",
                                                "plain.child", "b", "a", "layer", "behind"}));
    EXPECT_TRUE(ended_.empty());
}

TEST_F(TouchTest, ClaimingListenersGetTheEndAndSwallowStopsTheSearch) {
    // The last case shows that swallowing depends on claiming: the front listener returns false,
    // so its swallow flag has no effect, the search goes on, and only the back one gets the end.
    const struct {
        const char* name;
        bool frontClaims, frontSwallows, backClaims;
        std::vector<std::string> began, ended;
    } cases[] = {
        {"nobody claims", false, false, false, {"front", "back"}, {}},
        {"claim without swallow", true, false, true, {"front", "back"}, {"front", "back"}},
        {"claim and swallow", true, true, true, {"front"}, {"front"}},
        {"swallow without a claim passes on", false, true, true, {"front", "back"}, {"back"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case pushes a scene of its own. Those of earlier cases stay beneath it on the
        // stack, but their listeners are not asked, or the lists would hold extra names.
        auto scene = engine::Scene::create(*engine_, {c.name});
        listening(scene.get(), "back", 0, c.backClaims);
        // Both nodes have z 0, so being added second is what puts this one in front.
        listening(scene.get(), "front", 0, c.frontClaims, c.frontSwallows);
        engine_->director().pushScene(std::move(scene));
        tick();
        began_.clear();
        ended_.clear();
        tap();
        EXPECT_EQ(began_, c.began);
        EXPECT_EQ(ended_, c.ended);
    }
}

TEST_F(TouchTest, EndGoesOnlyToTheClaimsOfThatTouch) {
    Node* layer = scene_->addChild(Node::create(*engine_));
    int endedA = 0;
    engine::TouchListener l;
    // Claims by id, so with two touches down at once only touch 1 belongs to this listener, and
    // the end of touch 2 must leave the count at 0.
    l.began = [](const engine::Touch& t) { return t.id == 1; };
    l.ended = [&](const engine::Touch& t) {
        EXPECT_EQ(t.id, 1);
        ++endedA;
    };
    layer->addTouchListener(l);
    tick();
    platform_->touchDown({1, 1}, 1);
    platform_->touchDown({2, 2}, 2);
    tick();
    platform_->touchUp({2, 2}, 2);
    tick();
    EXPECT_EQ(endedA, 0);
    platform_->touchUp({1, 1}, 1);
    platform_->touchUp({1, 1}, 1);  // a second end of the same touch reaches nobody
    tick();
    EXPECT_EQ(endedA, 1);
}

TEST_F(TouchTest, ListenerAddedInAFrameFirstHearsTheNextFramesTouches) {
    Node* layer = scene_->addChild(Node::create(*engine_));
    engine::TouchListener adder;
    bool added = false;
    adder.began = [&](const engine::Touch&) {
        if (!added) {
            // Two touches begin in this frame and both ask this listener; without the flag a
            // second "late" node would be added.
            added = true;
            // At z 1 it lies in front of the adder, so if it could hear touches at once, the
            // second touch of this frame would already log it.
            listening(layer, "late", 1);
        }
        return false;
    };
    layer->addTouchListener(adder);
    tick();
    platform_->touchDown({1, 1}, 1);
    platform_->touchUp({1, 1}, 1);
    platform_->touchDown({1, 1}, 2);
    platform_->touchUp({1, 1}, 2);
    tick();
    EXPECT_TRUE(began_.empty());
    tap();
    EXPECT_EQ(began_, (std::vector<std::string>{"late"}));
}

TEST_F(TouchTest, EveryDispatchedTouchIsTraced) {
    // Uses up frame 0, so that the touches below are dispatched in frame 1.
    tick();
    platform_->touchDown({12.5f, 40.0f});
    platform_->touchUp({13.0f, 41.0f});
    tick();
    const auto touches = events("touch");
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].json["phase"], "began");
    EXPECT_EQ(touches[0].json["x"], 12.5f);
    EXPECT_EQ(touches[0].json["y"], 40.0f);
    EXPECT_EQ(touches[1].json["phase"], "ended");
    EXPECT_EQ(touches[1].json["frame"], 1);
}

// A menu in front of a listening layer that claims nothing: a name in began_ means that the menu
// let a touch through.
class MenuTest : public TouchTest {
protected:
    MenuTest() {
        layer_ = listening(scene_, "behind", 0);
        platform_->setImageSize("play.png", {100.0f, 50.0f});
        std::vector<std::unique_ptr<engine::MenuItemImage>> items;
        items.push_back(
            engine::MenuItemImage::create(*engine_, "play.png", "play_down.png",
                                          [this](engine::MenuItemImage*) { ++activated_; }));
        auto menu = engine::Menu::create(*engine_, std::move(items));
        // Fetched before the menu is moved into the tree, as the local pointer is empty
        // afterwards. The item stays valid because only its ownership moves.
        item_ = static_cast<engine::MenuItemImage*>(menu->children().front().get());
        // Scaled by 2 about its centre at (200, 300): 100 x 50 becomes 200 x 100.
        item_->setPosition({200.0f, 300.0f});
        item_->setScale(2.0f);
        menu_ = layer_->addChild(std::move(menu), 1);
        tick();
    }
    Node* layer_;
    engine::Menu* menu_;
    engine::MenuItemImage* item_;
    int activated_ = 0;
};

TEST_F(MenuTest, ActivatesOnlyWhenTheTouchEndsOnTheItem) {
    // The scaled box spans x 100 to 300 and y 250 to 350. The point (295, 345) lies inside it but
    // outside the unscaled box, which ends at (250, 325), while x = 301 misses it by one unit. A
    // touch that begins off the item is never claimed, so ending on it activates nothing.
    const struct {
        const char* name;
        engine::Vec2 down, up;
        int activations;
        bool behindAsked;
    } cases[] = {
        {"tap in the middle", {200, 300}, {200, 300}, 1, false},
        {"tap inside the scaled box only", {295, 345}, {295, 345}, 1, false},
        {"ends off the item", {200, 300}, {200, 400}, 0, false},
        {"begins off the item", {200, 400}, {200, 300}, 0, true},
        {"just outside the scaled box", {301, 300}, {301, 300}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        activated_ = 0;
        began_.clear();
        platform_->touchDown(c.down);
        platform_->touchUp(c.up);
        tick();
        EXPECT_EQ(activated_, c.activations);
        // The menu swallows the touches it claims.
        EXPECT_EQ(!began_.empty(), c.behindAsked);
    }
}

TEST_F(MenuTest, APressedItemIsDrawnDarkerWhileItsNodeStaysAsItIs) {
    auto itemColor = [this]() {
        for (const auto& c : engine_->buildDrawList().commands) {
            // Compares with the item's current picture, which changes while it is held, so the
            // same search finds it pressed and released.
            if (c.texture == item_->texture()) return c.color;
        }
        ADD_FAILURE() << "the item is not drawn";
        return engine::Color3{};
    };
    item_->setColor({200, 100, 255});
    EXPECT_EQ(itemColor().r, 200);
    platform_->touchDown({200, 300});
    tick();
    const engine::Color3 held = itemColor();
    // Held, each channel is drawn at 70 percent, rounded down: 200 gives 140, 100 gives 70, and
    // 255 gives 178 from 178.5.
    EXPECT_EQ(held.r, 140);
    EXPECT_EQ(held.g, 70);
    EXPECT_EQ(held.b, 178);
    EXPECT_EQ(item_->color().r, 200);  // what the dump shows is unchanged
    platform_->touchUp({200, 300});
    tick();
    EXPECT_EQ(itemColor().r, 200);
    EXPECT_EQ(activated_, 1);
}

TEST_F(MenuTest, ShowsTheSelectedImageWhileHeldAndIgnoresInvisibleItems) {
    platform_->touchDown({200, 300});
    tick();
    EXPECT_EQ(item_->texture(), "play_down.png");
    platform_->touchUp({200, 300});
    tick();
    EXPECT_EQ(item_->texture(), "play.png");
    EXPECT_EQ(activated_, 1);

    item_->setVisible(false);
    tap({200, 300});
    EXPECT_EQ(activated_, 1);
    // The first press was swallowed and logged nothing, so this single entry is the tap that
    // passed the invisible item.
    EXPECT_EQ(began_.size(), 1u);
    item_->setVisible(true);
    // The item is visible again, but hiding its parent is enough to keep it from being asked, so
    // the layer behind logs a second touch.
    menu_->setVisible(false);
    tap({200, 300});
    EXPECT_EQ(activated_, 1);
    EXPECT_EQ(began_.size(), 2u);
}
