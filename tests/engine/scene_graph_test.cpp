// The scene graph as drawn and dumped: child order by z, world transforms, opacity and
// visibility in the draw list, content sizes from textures and text, the dump's shape, and the
// fixed-height view.
#include <gtest/gtest.h>

#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/director.h"
#include "engine/dump.h"
#include "engine/scene_graph/color_layer.h"
#include "engine/scene_graph/label.h"
#include "engine/scene_graph/menu.h"
#include "engine/scene_graph/sprite.h"
#include "tests/engine/engine_fixture.h"

using engine::Node;

// The scale comes from the height alone, frame height / 1334, and the visible width is the frame
// width divided by that scale, rounded up. For 1080 x 1920 that is 1080 * 1334 / 1920 = 750.375,
// so 751; for 1125 x 2436 it is about 616.07, so 617. The 750 passed as design width sets no lower
// limit: narrow frames see less than 750 units and the square one sees 1334.
TEST(View, FixedHeightKeepsTheDesignHeightAndRoundsTheWidthUp) {
    const struct {
        float w, h, visibleWidth;
    } cases[] = {{750, 1334, 750},   {1080, 1920, 751}, {1125, 2436, 617},
                 {1536, 2048, 1001}, {375, 667, 750},   {1334, 1334, 1334}};
    for (const auto& c : cases) {
        engine::View view("tiltorbit");
        view.setDesignResolutionSize(750, 1334, engine::ResolutionPolicy::FixedHeight);
        view.setFrameSize({c.w, c.h});
        EXPECT_EQ(view.visibleSize().width, c.visibleWidth) << c.w << "x" << c.h;
        EXPECT_EQ(view.visibleSize().height, 1334.0f);
        // The scale isn't adjusted to the rounded width, so the visible area may reach past the
        // frame's right edge by less than one unit, but never falls short of it.
        EXPECT_FLOAT_EQ(view.scale(), c.h / 1334.0f);
        // Extra or missing width shows up at the right edge only; the left edge stays at x = 0 for
        // every frame shape.
        EXPECT_EQ(view.visibleOrigin(), (engine::Vec2{0, 0}));
    }
}

class SceneGraphTest : public EngineTest {
protected:
    // The scene is already running when a test body starts, so nodes added to it appear in the
    // draw list at once, with no tick in between.
    SceneGraphTest() { scene_ = run("GameScene"); }
    engine::Scene* scene_;
};

// The tags record the order of insertion. By z, -1 holds tags 1 and 4, 0 holds 0 and 3, 1 holds 5
// and 2 holds 2; equal z values must keep their insertion order, so an unstable sort would break
// this.
TEST_F(SceneGraphTest, ChildrenKeepZOrderThenInsertionOrder) {
    Node* p = scene_->addChild(Node::create(*engine_));
    const int zs[] = {0, -1, 2, 0, -1, 1};
    for (int i = 0; i < 6; ++i) p->addChild(Node::create(*engine_), zs[i])->setTag(i);
    std::vector<int> tags;
    for (const auto& c : p->children()) tags.push_back(c->tag());
    EXPECT_EQ(tags, (std::vector<int>{1, 4, 0, 3, 5, 2}));
}

TEST_F(SceneGraphTest, DrawListPlacesNodesByTheirWorldTransform) {
    auto layer = std::make_unique<engine::ColorLayer>(*engine_);
    layer->initWithColor({10, 20, 30, 255});
    // Ownership moves to the parent here and `layer` is left empty; the raw pointer that addChild
    // returns, with the child's own type, is what the test uses from now on.
    engine::ColorLayer* l = scene_->addChild(std::move(layer));
    // A 100 x 100 parent centred at (300, 400), turned 90 degrees clockwise, scaled by 2.
    Node* parent = l->addChild(engine::Sprite::create(*engine_, "heptagon.png"));
    parent->setPosition({300, 400});
    parent->setRotation(90);
    parent->setScale(2);
    parent->setOpacity(128);
    // Its child sits at the parent's right edge middle (content space (100, 50)).
    auto label = engine::Label::createWithTTF(*engine_, "12", "Avenir.ttf", 40);
    label->setPosition({100, 50});
    label->setRotation(10);
    label->setOpacity(128);
    engine::Label* text = parent->addChild(std::move(label));
    // This has the same picture as `under` below and would also be drawn before the heptagon, so
    // the texture checks can't tell the two apart. The count of four commands is what shows that
    // the hidden one was left out.
    Node* hidden = l->addChild(engine::Sprite::create(*engine_, "shadow.png"), -1);
    hidden->setVisible(false);
    Node* under = parent->addChild(engine::Sprite::create(*engine_, "shadow.png"), -1);

    const engine::DrawList list = engine_->buildDrawList();
    EXPECT_EQ(list.visibleSize.width, 750.0f);
    ASSERT_EQ(list.commands.size(), 4u);
    EXPECT_EQ(list.commands[0].kind, engine::DrawCommand::Kind::Fill);
    EXPECT_EQ(list.commands[0].fill.b, 30);
    EXPECT_EQ(list.commands[1].texture, "shadow.png");  // under its parent
    EXPECT_EQ(list.commands[2].texture, "heptagon.png");
    // A reference into `list`, which therefore has to stay alive for the checks below.
    const engine::DrawCommand& c = list.commands[3];
    EXPECT_EQ(c.kind, engine::DrawCommand::Kind::Label);
    EXPECT_EQ(c.text, "12");
    // Right of centre by 50 units, scaled to 100, turned clockwise: 100 units below.
    EXPECT_NEAR(c.position.x, 300.0f, 1e-3f);
    EXPECT_NEAR(c.position.y, 300.0f, 1e-3f);
    // Rotations add up along the parents: 90 from the sprite and 10 from the label itself.
    EXPECT_FLOAT_EQ(c.rotation, 100.0f);
    EXPECT_FLOAT_EQ(c.scaleX, 2.0f);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 = 64.25, which becomes 64.
    EXPECT_EQ(c.opacity, 64);
    // The size is the label's own, before scaling; the parent's factor of 2 is carried by scaleX
    // alone.
    EXPECT_EQ(c.size.width, 40.0f);  // 0.5 * 40 * 2 characters on the fake platform
    EXPECT_NEAR(text->worldPosition().x, 300.0f, 1e-3f);
    EXPECT_FLOAT_EQ(text->worldRotation(), 100.0f);
    // Going to world space and back must undo the parent's turn and scale as well as the label's
    // own turn, hence the tolerance for rounding.
    const engine::Vec2 back = text->toLocal(text->toWorld({3, 4}));
    EXPECT_NEAR(back.x, 3.0f, 1e-3f);
    EXPECT_NEAR(back.y, 4.0f, 1e-3f);
    (void)under;
}

// Each kind of node draws and dumps through its own hooks: a plain node, a menu and an empty
// sprite draw nothing, and each dump carries the fields of its kind and no other kind's.
TEST_F(SceneGraphTest, EachKindDrawsAndDumpsOnlyWhatIsItsOwn) {
    auto layer = std::make_unique<engine::ColorLayer>(*engine_);
    layer->initWithColor({255, 255, 255, 255});
    engine::ColorLayer* l = scene_->addChild(std::move(layer));
    l->setOpacity(51);
    std::vector<std::unique_ptr<engine::MenuItemImage>> items;
    items.push_back(engine::MenuItemImage::create(*engine_, "play.png", "", nullptr));
    // The order matters twice: all five share the same z, so they draw in the order listed, and
    // `expected` below is matched to them by index.
    const Node* kinds[] = {
        l->addChild(Node::create(*engine_)),
        l->addChild(engine::Sprite::create(*engine_)),
        l->addChild(engine::Sprite::create(*engine_, "ball.png")),
        l->addChild(engine::Label::createWithTTF(*engine_, "7", "Avenir.ttf", 20)),
        l->addChild(engine::Menu::create(*engine_, std::move(items))),
    };

    std::vector<engine::DrawCommand::Kind> drawn;
    for (const auto& c : engine_->buildDrawList().commands) drawn.push_back(c.kind);
    using Kind = engine::DrawCommand::Kind;
    // The fill is the layer's own and the last sprite is the menu's item; the plain node, the
    // empty sprite and the menu itself add no command.
    EXPECT_EQ(drawn, (std::vector<Kind>{Kind::Fill, Kind::Sprite, Kind::Label, Kind::Sprite}));
    // Taken as a copy, since a reference obtained through operator[] would not keep a temporary
    // list alive.
    const engine::DrawCommand fill = engine_->buildDrawList().commands[0];
    EXPECT_EQ(fill.fill.a, 51);  // the layer's own opacity fades its fill
    EXPECT_EQ(fill.opacity, 51);

    // Fields that every kind dumps. A field newly added to all nodes belongs here too, or it will
    // count as each kind's own and fail every row below.
    const std::set<std::string> common{"type",    "tag",     "x",     "y",       "rotation",
                                       "scale_x", "scale_y", "z",     "visible", "opacity",
                                       "color",   "anchor",  "width", "height",  "children"};
    const struct {
        const char* type;
        std::set<std::string> own;
    } expected[] = {{"node", {}},
                    {"sprite", {"texture"}},
                    {"sprite", {"texture"}},
                    {"label", {"text", "font", "font_size"}},
                    {"menu", {}}};
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        const nlohmann::json d = engine::dumpNode(*kinds[i]);
        std::set<std::string> own;
        for (const auto& [key, value] : d.items()) {
            if (common.count(key) == 0) own.insert(key);
        }
        EXPECT_EQ(d["type"], expected[i].type) << i;
        EXPECT_EQ(own, expected[i].own) << expected[i].type;
    }
    const nlohmann::json menu = engine::dumpNode(*kinds[4]);
    EXPECT_EQ(menu["children"][0]["type"], "menu_item");
    EXPECT_EQ(menu["children"][0]["texture"], "play.png");
}

// Sizes are measured when a node is created or its content changes, so none of these nodes needs a
// parent or a tick. A picture or font that can't be loaded still gives a usable node, of size
// zero.
TEST_F(SceneGraphTest, ContentSizesComeFromTexturesAndTextAndFailuresAreLoggedOnce) {
    platform_->setImageSize("ball.png", {60, 60});
    platform_->setMissing("gone.png");
    platform_->setMissing("Missing.ttf");
    EXPECT_EQ(engine::Sprite::create(*engine_, "ball.png")->contentSize().width, 60.0f);
    EXPECT_EQ(engine::Sprite::create(*engine_)->contentSize().width, 0.0f);
    for (int i = 0; i < 3; ++i) {
        auto s = engine::Sprite::create(*engine_, "gone.png");
        EXPECT_EQ(s->texture(), "");
        EXPECT_EQ(s->contentSize().width, 0.0f);
        auto l = engine::Label::createWithTTF(*engine_, "x", "Missing.ttf", 20);
        EXPECT_EQ(l->contentSize().height, 0.0f);
    }
    // Three rounds with two missing files leave two entries, one per file and not one per attempt.
    // The sprite is created before the label, so the picture's entry comes first.
    ASSERT_EQ(events("log").size(), 2u);
    EXPECT_NE(events("log")[0].json["text"].get<std::string>().find("gone.png"), std::string::npos);

    auto label = engine::Label::createWithTTF(*engine_, "1", "Avenir.ttf", 20);
    // The fake platform makes each character half the font size wide: 0.5 * 20 = 10 for one, and
    // 30 once setString has made it three. The height is 1.2 * 20 = 24 whatever the text.
    EXPECT_EQ(label->contentSize().width, 10.0f);
    EXPECT_FLOAT_EQ(label->contentSize().height, 24.0f);
    label->setString("123");
    EXPECT_EQ(label->contentSize().width, 30.0f);
    auto sprite = engine::Sprite::create(*engine_, "ball.png");
    sprite->setTexture("heptagon.png");
    // No size was set for this picture, so it has the fake platform's default of 100; the 60 of
    // the former texture must not linger.
    EXPECT_EQ(sprite->contentSize().width, 100.0f);
}

TEST_F(SceneGraphTest, DumpShowsTheStackAndTheRunningLayersNodes) {
    engine::setUniversalProvider(*engine_, [] { return nlohmann::json{{"GAME_STATE", 1}}; });
    auto layer = std::make_unique<engine::ColorLayer>(*engine_);
    layer->initWithColor({255, 255, 255, 255});
    // The layer's name is set apart from the scene's, though they are equal here: "stack" lists
    // scene names, while "layer" under "scene" reports this one.
    layer->setName("GameScene");
    engine::ColorLayer* l = scene_->addChild(std::move(layer));
    Node* ball = l->addChild(engine::Sprite::create(*engine_, "green.png"), 2);
    ball->setTag(8);
    ball->setPosition({375, 667});
    l->addChild(engine::Label::createWithTTF(*engine_, "0", "Avenir.ttf", 60))->setColor({1, 2, 3});
    std::vector<std::unique_ptr<engine::MenuItemImage>> items;
    items.push_back(engine::MenuItemImage::create(*engine_, "play.png", "play.png", nullptr));
    l->addChild(engine::Menu::create(*engine_, std::move(items)));
    tick(2);

    const nlohmann::json d = engine::dumpEngine(*engine_);
    EXPECT_EQ(d["frame"], 2);
    EXPECT_EQ(d["stack"], nlohmann::json::array({"GameScene"}));
    EXPECT_EQ(d["universal"]["GAME_STATE"], 1);
    EXPECT_EQ(d["scene"]["layer"], "GameScene");
    const auto& nodes = d["scene"]["nodes"];
    // The nodes listed are the layer's children in child order, not in order of creation: the
    // sprite was added first but has z 2, so it follows the label and the menu, both at z 0.
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0]["type"], "label");
    EXPECT_EQ(nodes[0]["text"], "0");
    EXPECT_EQ(nodes[0]["font"], "Avenir.ttf");
    EXPECT_EQ(nodes[0]["font_size"], 60.0);
    EXPECT_EQ(nodes[0]["color"], nlohmann::json::array({1, 2, 3}));
    EXPECT_EQ(nodes[1]["type"], "menu");
    EXPECT_EQ(nodes[1]["children"][0]["type"], "menu_item");
    EXPECT_EQ(nodes[1]["children"][0]["texture"], "play.png");
    const auto& b = nodes[2];
    EXPECT_EQ(b["type"], "sprite");
    EXPECT_EQ(b["texture"], "green.png");
    EXPECT_EQ(b["tag"], 8);
    EXPECT_EQ(b["x"], 375.0);
    EXPECT_EQ(b["z"], 2);
    EXPECT_EQ(b["anchor"], nlohmann::json::array({0.5, 0.5}));
    EXPECT_EQ(b["width"], 100.0);
    EXPECT_EQ(b["visible"], true);
    EXPECT_EQ(b["opacity"], 255);
    // The body field is present only for a node that has a physics body, whereas "children" is
    // there even when empty.
    EXPECT_FALSE(b.contains("body"));
    EXPECT_TRUE(b["children"].empty());
}
