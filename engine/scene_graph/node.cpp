/*
 * Keeps a tree of placed nodes and ties each one to its engine's services and its scene's physics
 * world. attachChild is the way into a tree: it links the child, orders it by z and, if the parent
 * already has a scene, sends enterScene down the subtree, which restamps waiting work and adds
 * bodies to the world. Actions, timers and updates live in the services under the node's address,
 * so the destructor must withdraw them. The pose setters raise poseVersion_, and the world
 * geometry functions walk the parent links upward, with a cheap path where nothing is turned or
 * scaled.
 */
#include "engine/scene_graph/node.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/actions/action_manager.h"
#include "engine/actions/actions.h"
#include "engine/actions/scheduler.h"
#include "engine/event_dispatcher.h"
#include "engine/frame_clock.h"
#include "engine/misuse.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/scene_graph/node_context.h"
#include "engine/scene_graph/scene.h"
#include "engine/scene_graph/transform.h"

namespace engine {

namespace {

Affine localTransform(const Node& n) {
    const Size s = n.contentSize();
    return Affine::node(n.position(), n.rotation(), n.scaleX(), n.scaleY(),
                        {n.anchor().x * s.width, n.anchor().y * s.height});
}

// Content space of `n` to world space.
Affine worldTransform(const Node& n) {
    Affine m = localTransform(n);
    // Parents multiply from the left, so a point passes through the node's own transform first and
    // the root's last.
    for (const Node* p = n.parent(); p != nullptr; p = p->parent()) m = localTransform(*p) * m;
    return m;
}

// Whether `n` and all its ancestors are neither turned nor scaled (the usual case: the scene and
// its layer); their transforms then only shift points, by `shift` in all.
bool onlyShifts(const Node* n, Vec2& shift) {
    shift = {};
    for (; n != nullptr; n = n->parent()) {
        // The comparison is exact, so a rotation of 360 takes the general path too. On false,
        // `shift` holds only a partial sum and callers must drop it.
        if (n->rotation() != 0.0f || n->scaleX() != 1.0f || n->scaleY() != 1.0f) return false;
        // With position 100, anchor 0.5 and width 40 this adds 80, where the content's left edge
        // lies in the parent's space.
        shift.x += n->position().x - n->anchor().x * n->contentSize().width;
        shift.y += n->position().y - n->anchor().y * n->contentSize().height;
    }
    return true;
}

}  // namespace

// The address of the engine's one context also serves as the engine's identity when attachChild
// compares nodes.
Node::Node(Engine& engine) : context_(&nodeContext(engine)) {}

// Withdraws everything registered under this address before the address goes stale. The body
// leaves its world here because members, body_ included, are destroyed only after this
// destructor's body has run.
Node::~Node() {
    context_->scheduler->removeAll(this);
    context_->actions->stopAll(this);
    context_->events->removeNode(this);
    leaveWorld();
}

std::unique_ptr<Node> Node::create(Engine& engine) {
    return std::make_unique<Node>(engine);
}

bool Node::madeWith(const Engine& engine) const {
    return context_->engine == &engine;
}

Engine& Node::engine() const {
    return *context_->engine;
}

void Node::draw(DrawContext&) const {}

void Node::dumpFields(nlohmann::json& out) const {
    out["type"] = "node";
}

void Node::attachChild(std::unique_ptr<Node> child, int z) {
    if (!child) {
        misuse("Node::addChild got no node; create the child first");
    }
    if (child->parent_ != nullptr || child.get() == this) {
        misuse(
            "Node::addChild: the child already has a parent; a node can be added to one parent "
            "only");
    }
    if (child->context_ != context_) {
        misuse(
            "Node::addChild: the child was created with another engine; create it with its "
            "parent's engine (engine() in a node's own code)");
    }
    Node* raw = child.get();
    raw->parent_ = this;
    // A new parent changes the world pose. Without this step, a child and a parent both at version
    // 0 would still sum to 0 and the move would go unnoticed.
    ++raw->poseVersion_;
    raw->z_ = z;
    // Ascending z; a new child goes after its siblings of the same z.
    auto at = std::upper_bound(children_.begin(), children_.end(), z,
                               [](int zz, const std::unique_ptr<Node>& c) { return zz < c->z_; });
    // Among siblings of z 0, 0 and 1, a new child of z 0 lands at index 2.
    children_.insert(at, std::move(child));
    // Comes last so that parent, z and place among the siblings are set when onEnterScene runs.
    // Under a parent with no scene, the child waits for that parent's own enterScene.
    if (scene_ != nullptr) raw->enterScene(scene_);
}

void Node::enterScene(Scene* scene) {
    scene_ = scene;
    // Work set up outside a scene is stamped as if registered now, so time spent detached does not
    // count. The flag covers actions, timers and touch listeners together.
    if (waitingForScene_) {
        waitingForScene_ = false;
        const int now = context_->clock->stampFrame();
        context_->actions->restamp(this, now);
        context_->scheduler->restamp(this, now);
        for (int& since : touchListenerSince_) since = now;
    }
    onEnterScene(scene);
    for (auto& c : children_) c->enterScene(scene);
}

void Node::onEnterScene(Scene* scene) {
    // bodyInWorld_ keeps a repeated call from adding the body twice. setPhysicsBody calls this as
    // well, so an override also runs when a body is attached to a node already in a scene.
    if (body_ && !bodyInWorld_ && scene->physicsWorld() != nullptr) {
        scene->physicsWorld()->addBody(body_.get());
        bodyInWorld_ = true;
    }
}

void Node::destroyChildren() {
    // Children go last-added first, each one's subtree before it.
    while (!children_.empty()) children_.pop_back();
}

void Node::leaveWorld() {
    // Makes repeated calls harmless. A scene leaves its world before freeing it, and the later
    // call from ~Node must stop here without asking for that world again.
    if (!bodyInWorld_) return;
    bodyInWorld_ = false;
    if (scene_ != nullptr && scene_->physicsWorld() != nullptr) {
        scene_->physicsWorld()->removeBody(body_.get());
    }
}

void Node::setPosition(Vec2 p) {
    // Setting the pose a node already has moves nothing, and its body is left alone.
    if (p == position_) return;
    position_ = p;
    ++poseVersion_;
    if (body_) body_->syncFromNode();
}

void Node::setPositionX(float x) {
    setPosition({x, position_.y});
}

void Node::setPositionY(float y) {
    setPosition({position_.x, y});
}

void Node::setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    ++poseVersion_;
    if (body_) body_->syncFromNode();
}

void Node::setScale(float s) {
    scaleX_ = s;
    scaleY_ = s;
    // No body sync, unlike position and rotation, because a body is never scaled with its node.
    ++poseVersion_;
}

void Node::setScaleX(float s) {
    scaleX_ = s;
    ++poseVersion_;
}

void Node::setScaleY(float s) {
    scaleY_ = s;
    ++poseVersion_;
}

void Node::setVisible(bool v) {
    visible_ = v;
}

Rect Node::boundingBox() const {
    const float w = contentSize_.width * scaleX_;
    const float h = contentSize_.height * scaleY_;
    Rect r{{position_.x - anchor_.x * w, position_.y - anchor_.y * h}, {w, h}};
    // A negative scale mirrors the box; keep its size positive.
    if (r.size.width < 0) {
        // Position 100, anchor 0.5, width 40 and scaleX -1 give origin 120 and width -40; this
        // turns them into 80 and 40.
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

Vec2 Node::toWorld(Vec2 local) const {
    Vec2 shift;
    if (onlyShifts(this, shift)) return local + shift;
    return worldTransform(*this).apply(local);
}

Vec2 Node::toLocal(Vec2 world) const {
    Vec2 shift;
    if (onlyShifts(this, shift)) return world - shift;
    return worldTransform(*this).inverse().apply(world);
}

Vec2 Node::worldPosition() const {
    // Ancestors that are neither turned nor scaled only shift the point (the usual case: the
    // scene and its layer); the first one that is takes the general transform from there up.
    Vec2 p = position_;
    for (const Node* n = parent_; n != nullptr; n = n->parent_) {
        // By now `p` is in the content space of `n`, so the transform of `n` and its ancestors is
        // all that is left to apply.
        if (n->rotation_ != 0.0f || n->scaleX_ != 1.0f || n->scaleY_ != 1.0f)
            return worldTransform(*n).apply(p);
        p.x += n->position_.x - n->anchor_.x * n->contentSize_.width;
        p.y += n->position_.y - n->anchor_.y * n->contentSize_.height;
    }
    return p;
}

float Node::worldRotation() const {
    float r = 0.0f;
    // The sum is not wrapped: 350 under a parent at 20 gives 370.
    for (const Node* n = this; n != nullptr; n = n->parent_) r += n->rotation_;
    return r;
}

std::uint64_t Node::worldPoseVersion() const {
    std::uint64_t v = 0;
    // Versions only grow, so changes at different levels cannot cancel out in the sum.
    for (const Node* n = this; n != nullptr; n = n->parent_) v += n->poseVersion_;
    return v;
}

PhysicsBody* Node::setPhysicsBody(std::unique_ptr<PhysicsBody> body) {
    // The old body must leave the world before the assignment below destroys it. Passing null
    // therefore just detaches and frees the old body.
    leaveWorld();
    body_ = std::move(body);
    if (!body_) return nullptr;
    body_->attachTo(this);
    // The new body is tied to its node before it joins the world. Without a scene, enterScene adds
    // it later.
    if (scene_ != nullptr) onEnterScene(scene_);
    return body_.get();
}

Action* Node::runAction(std::unique_ptr<Action> action) {
    // Marks the action for restamping in enterScene; scheduled work and touch listeners do the
    // same.
    if (scene_ == nullptr) waitingForScene_ = true;
    return context_->actions->run(this, std::move(action));
}

void Node::stopAllActions() {
    context_->actions->stopAll(this);
}

int Node::runningActions() const {
    return context_->actions->running(this);
}

void Node::scheduleUpdate(std::function<void(float)> update) {
    if (scene_ == nullptr) waitingForScene_ = true;
    context_->scheduler->scheduleUpdate(this, std::move(update));
}

void Node::unscheduleUpdate() {
    context_->scheduler->unscheduleUpdate(this);
}

void Node::scheduleOnce(const std::string& name, float delaySeconds,
                        std::function<void(float)> fn) {
    if (scene_ == nullptr) waitingForScene_ = true;
    context_->scheduler->scheduleOnce(this, name, delaySeconds, std::move(fn));
}

void Node::unschedule(const std::string& name) {
    context_->scheduler->unschedule(this, name);
}

bool Node::isScheduled(const std::string& name) const {
    return context_->scheduler->isScheduled(this, name);
}

void Node::addTouchListener(TouchListener listener) {
    if (scene_ == nullptr) waitingForScene_ = true;
    touchListeners_.push_back(std::move(listener));
    // Runs parallel to touchListeners_, index for index, so both must grow together.
    touchListenerSince_.push_back(context_->clock->stampFrame());
}

void Node::addContactListener(ContactListener listener) {
    contactListeners_.push_back(std::move(listener));
}

}  // namespace engine
