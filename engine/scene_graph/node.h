// The scene graph's node: transform, tag, visibility, z-order, children it owns, an optional
// physics body it owns, and the actions, timers and listeners that live with it.
//
// Invariants:
// - A parent owns its children (std::unique_ptr); every other pointer to a node is non-owning.
// - Children are kept in draw order: ascending z, ties in the order they were added. A node draws
//   after its children of z < 0 and before its children of z >= 0.
// - Actions, timers, updates and scene-graph listeners belong to the node and only run while the
//   node's scene is the running scene (see Director). They may be set up before the node is in a
//   scene; they start once it is. They go away with the node.
// - Anything started, scheduled or registered during frame f first runs in frame f + 1, except
//   an action started during input dispatch, which steps first in frame f (see ActionManager).
// - A node belongs to the engine it was created with, for its whole life: its entries live in
//   that engine's tables and it may only join that engine's scenes. It reaches the engine through
//   the NodeContext the engine handed it (node_context.h), never by looking one up.
// - A node's pose version grows whenever its local transform (position, rotation, scale, anchor,
//   content size) or its parent changes, and never goes down; a node gets a parent once and
//   keeps it. So the sum over a node and its ancestors (worldPoseVersion) is unchanged exactly
//   while nothing that places the node in the world has changed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/types.h"

namespace engine {

class Action;
class Engine;
class PhysicsBody;
class PhysicsContact;
class Scene;
struct DrawContext;
struct NodeContext;

// One touch in design units. `id` tells touches apart on a multi-touch screen.
struct Touch {
    int id = 0;
    Vec2 location;
};

// A one-touch-at-a-time listener. `began` answers whether the listener claims the touch; only a
// listener that claimed a touch receives its `ended`. With `swallow`, a claimed touch is not
// offered to listeners behind this one.
struct TouchListener {
    std::function<bool(const Touch&)> began;
    std::function<void(const Touch&)> ended;
    bool swallow = false;
};

// A physics contact-begin listener. Its answer false means: ignore this contact (no collision
// response for as long as the two shapes touch).
struct ContactListener {
    std::function<bool(PhysicsContact&)> begin;
};

class Node {
public:
    // A node of `engine` (not owned; it outlives the node).
    explicit Node(Engine& engine);
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Creates an empty node of `engine` (draws nothing).
    static std::unique_ptr<Node> create(Engine& engine);

    // Whether this node was created with `engine` (the only engine whose scenes it may join).
    bool madeWith(const Engine& engine) const;

    // --- tree ---

    // Adds `child` at z-order `z` and returns it. The child must not have a parent yet and must
    // have been created with this node's engine.
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z = 0) {
        T* raw = child.get();
        attachChild(std::unique_ptr<Node>(std::move(child)), z);
        return raw;
    }
    Node* parent() const { return parent_; }
    // Children in draw order.
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    // The scene at the root of this node's tree, or null while it is not in a scene.
    Scene* scene() const { return scene_; }

    // --- properties ---

    // Position of the anchor point in the parent's space, design units. Default (0, 0).
    // Moving a node moves its physics body with it.
    void setPosition(Vec2 p);
    void setPositionX(float x);
    void setPositionY(float y);
    Vec2 position() const { return position_; }
    // Degrees, positive clockwise. Default 0.
    void setRotation(float degrees);
    float rotation() const { return rotation_; }
    // Uniform or per-axis scale. Default 1. A physics body is never scaled with its node.
    void setScale(float s);
    void setScaleX(float s);
    void setScaleY(float s);
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Default true. An invisible node and its children are not drawn and take no touches.
    void setVisible(bool v);
    bool visible() const { return visible_; }
    // Default 0; any integer. Contact handlers tell bodies apart by their nodes' tags.
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    // z-order among siblings, set by addChild. Default 0.
    int zOrder() const { return z_; }
    // 0..255, default 255. Multiplies with the parent's opacity when drawn.
    void setOpacity(std::uint8_t o) { opacity_ = o; }
    std::uint8_t opacity() const { return opacity_; }
    // Tint (sprites) or text colour (labels). Default white (255, 255, 255).
    void setColor(Color3 c) { color_ = c; }
    Color3 color() const { return color_; }
    // Anchor as a fraction of the content size. Default (0, 0); sprites, labels and menu
    // items default to (0.5, 0.5).
    void setAnchor(Vec2 a) {
        anchor_ = a;
        ++poseVersion_;
    }
    Vec2 anchor() const { return anchor_; }
    // Unscaled size in design units: a sprite's texture size in pixels, a label's text extent.
    void setContentSize(Size s) {
        contentSize_ = s;
        ++poseVersion_;
    }
    Size contentSize() const { return contentSize_; }
    // Free-form name, shown in dumps; scene layers carry their class name ("GameScene").
    void setName(const std::string& name) { name_ = name; }
    const std::string& name() const { return name_; }

    // --- drawing and the dump, asked of each kind of node ---

    // Appends what this node itself draws (not its children) to the frame being built, placed
    // as `where` says. The base draws nothing; sprites, labels and colour layers draw.
    virtual void draw(DrawContext& where) const;
    // Writes the dump fields of this node's kind into `out`: "type" ("node", "sprite", "label",
    // "menu", "menu_item") and what the kind adds ("texture"; "text", "font", "font_size").
    // The fields every node has are written by dumpNode.
    virtual void dumpFields(nlohmann::json& out) const;

    // --- geometry ---

    // The node's rectangle in its parent's space: content size scaled, placed by the anchor
    // (rotation is not applied).
    Rect boundingBox() const;
    // A point of this node's content space (origin at the content's bottom-left) in world space.
    Vec2 toWorld(Vec2 local) const;
    // A world point in this node's content space.
    Vec2 toLocal(Vec2 world) const;
    // The anchor point's position and the accumulated rotation in world (scene) space.
    Vec2 worldPosition() const;
    float worldRotation() const;
    // The sum of the pose versions of this node and its ancestors: the same value as before
    // means the same world transform (see the invariants). Starts at 0.
    std::uint64_t worldPoseVersion() const;

    // --- physics ---

    // Attaches `body` to this node, which owns it from now on, and returns it. The body starts
    // at the node's world pose and is added to the scene's physics world when the node is in a
    // scene that has one. A node holds at most one body.
    PhysicsBody* setPhysicsBody(std::unique_ptr<PhysicsBody> body);
    PhysicsBody* physicsBody() const { return body_.get(); }

    // --- actions ---

    // Starts `action` on this node and returns it. Actions of a scene advance in the order they
    // were started, from the frame after this call.
    Action* runAction(std::unique_ptr<Action> action);
    void stopAllActions();
    // Actions of this node still running.
    int runningActions() const;

    // --- scheduling, counted in frames of this node's scene while it runs ---

    // Calls `update(dt)` once per frame, dt = 1/60 s, from the next frame on. A node has at most
    // one update; a second call replaces it.
    void scheduleUpdate(std::function<void(float)> update);
    void unscheduleUpdate();
    // Calls `fn(elapsed)` once, in the first frame at which `delaySeconds` of game time have
    // passed since this call (0.25 s is exactly 15 frames). A pending timer with the same name
    // on this node is replaced.
    void scheduleOnce(const std::string& name, float delaySeconds, std::function<void(float)> fn);
    void unschedule(const std::string& name);
    bool isScheduled(const std::string& name) const;

    // --- listeners with scene-graph priority ---

    // Touch listeners are asked front-most node first (reverse draw order).
    void addTouchListener(TouchListener listener);
    // Contact listeners hear the contacts of this node's scene's physics world.
    void addContactListener(ContactListener listener);
    const std::vector<TouchListener>& touchListeners() const { return touchListeners_; }
    const std::vector<ContactListener>& contactListeners() const { return contactListeners_; }

protected:
    // The engine this node was created with; a node's own code creates its children with it
    // (`Sprite::create(engine(), "green.png")`) and reaches the services through it. Code
    // outside a node is handed its engine instead of asking a node for one.
    Engine& engine() const;
    // What the node reaches of its engine.
    const NodeContext& context() const { return *context_; }

    // Called when this node (or an ancestor) joins a scene tree; the base adds the body to the
    // scene's physics world. Overrides must call the base.
    virtual void onEnterScene(Scene* scene);
    // Destroys the children now (a scene does so before its physics world goes).
    void destroyChildren();
    // Takes the body out of its world (before the world or the body goes).
    void leaveWorld();

private:
    friend class Scene;
    friend class EventDispatcher;

    void attachChild(std::unique_ptr<Node> child, int z);
    void enterScene(Scene* scene);

    const NodeContext* context_;
    Scene* scene_ = nullptr;
    bool bodyInWorld_ = false;
    // Something was started, scheduled or registered while the node was in no scene; it counts
    // as registered in the frame the node joins one.
    bool waitingForScene_ = false;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    Vec2 position_;
    float rotation_ = 0.0f;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    bool visible_ = true;
    int tag_ = 0;
    int z_ = 0;
    std::uint8_t opacity_ = 255;
    Color3 color_;
    Vec2 anchor_;
    Size contentSize_;
    // Grows with every change of the local transform or the parent (see the invariants).
    std::uint64_t poseVersion_ = 0;
    std::string name_;
    std::unique_ptr<PhysicsBody> body_;
    std::vector<TouchListener> touchListeners_;
    std::vector<int> touchListenerSince_;  // frame each touch listener was added in
    std::vector<ContactListener> contactListeners_;
};

}  // namespace engine
