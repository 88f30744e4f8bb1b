#include "engine/physics/physics_world.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/misuse.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_impl.h"
#include "engine/scene_graph/node.h"
#include "engine/scene_graph/scene.h"

namespace engine {

namespace {

constexpr cpFloat kStep = 1.0 / 60.0;

// Debian's Chipmunk is a debug build that prints a banner to standard output when the first
// space is created. Standard output may carry the trace, so it points at /dev/null meanwhile.
// Engines on other threads (replays verified at once) wait until that first space exists: by
// then Chipmunk has printed its banner and never prints it again.
cpSpace* bannerSpace() {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (saved < 0 || devNull < 0) {
        if (saved >= 0) close(saved);
        if (devNull >= 0) close(devNull);
        return cpSpaceNew();
    }
    dup2(devNull, STDOUT_FILENO);
    cpSpace* space = cpSpaceNew();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(devNull);
    return space;
}

cpSpace* newSpaceQuietly() {
    static std::once_flag banner;
    cpSpace* first = nullptr;
    std::call_once(banner, [&first] { first = bannerSpace(); });
    return first != nullptr ? first : cpSpaceNew();
}

// Contact listeners of the scene's nodes, in draw order.
void collectListeners(const Node& node, std::vector<std::function<bool(PhysicsContact&)>>& out) {
    const auto& children = node.children();
    auto it = children.begin();
    for (; it != children.end() && (*it)->zOrder() < 0; ++it) collectListeners(**it, out);
    for (const ContactListener& l : node.contactListeners())
        if (l.begin) out.push_back(l.begin);
    for (; it != children.end(); ++it) collectListeners(**it, out);
}

cpBool beginContact(cpArbiter* arb, cpSpace*, cpDataPointer data) {
    auto* world = static_cast<WorldImpl*>(data);
    CP_ARBITER_GET_SHAPES(arb, shapeA, shapeB);
    auto* a = static_cast<PhysicsBody*>(cpShapeGetUserData(shapeA));
    auto* b = static_cast<PhysicsBody*>(cpShapeGetUserData(shapeB));
    if (!a || !b || !world->scene) return cpTrue;
    const bool test = (a->categoryBitmask() & b->contactTestBitmask()) != 0 ||
                      (b->categoryBitmask() & a->contactTestBitmask()) != 0;
    if (!test) return cpTrue;
    // Copies: a listener may add nodes or listeners while we go through them.
    std::vector<std::function<bool(PhysicsContact&)>> listeners;
    collectListeners(*world->scene, listeners);
    PhysicsContact contact(a, b);
    bool goOn = true;
    for (auto& listener : listeners) {
        const bool answer = listener(contact);
        goOn = goOn && answer;
    }
    return goOn ? cpTrue : cpFalse;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Scene* scene) : impl_(std::make_unique<WorldImpl>()) {
    impl_->scene = scene;
    impl_->world = this;
    impl_->space = newSpaceQuietly();
    cpSpaceSetUserData(impl_->space, this);
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(impl_->space);
    handler->beginFunc = beginContact;
    handler->userData = impl_.get();
}

PhysicsWorld::~PhysicsWorld() {
    const std::vector<PhysicsBody*> bodies = impl_->bodies;
    for (PhysicsBody* body : bodies) removeBody(body);
    cpSpaceFree(impl_->space);
}

void PhysicsWorld::setGravity(Vec2 gravity) {
    cpSpaceSetGravity(impl_->space, cpv(gravity.x, gravity.y));
}

Vec2 PhysicsWorld::gravity() const {
    const cpVect g = cpSpaceGetGravity(impl_->space);
    return {static_cast<float>(g.x), static_cast<float>(g.y)};
}

void PhysicsWorld::setDebugDrawMask(int mask) {
    impl_->debugDrawMask = mask;
}

void PhysicsWorld::step() {
    cpSpace* space = impl_->space;
    if (cpSpaceIsLocked(space))
        misuse("PhysicsWorld::step: the world is already stepping; step it once per frame");

    // Moving walls: the velocity that carries each one to its node's pose over the step. Only
    // what changes is handed to Chipmunk (its setters are costly in Debian's debug build): a
    // wall at rest keeps speed 0, a wall that only turns keeps its position and speed 0. A wall
    // the last step found at rest, whose node has not moved since, is not even read: nothing
    // but the step has touched it, so it would be found at rest again.
    std::vector<WallTarget>& walls = impl_->walls;
    walls.clear();
    for (PhysicsBody* body : impl_->bodies) {
        if (body->isDynamic() || !body->node()) continue;
        BodyImpl* bi = body->impl();
        const std::uint64_t version = body->node()->worldPoseVersion();
        if (bi->wallAtRest && bi->restVersion == version) continue;
        cpBody* cb = bi->body;
        const Vec2 p = body->node()->worldPosition();
        const WallTarget wall{cb, cpv(p.x, p.y), chipmunkAngle(body->node()->worldRotation())};
        const cpVect at = cpBodyGetPosition(cb);
        const cpFloat angle = cpBodyGetAngle(cb);
        const bool moves = at.x != wall.position.x || at.y != wall.position.y;
        const bool turns = angle != wall.angle;
        const cpVect speed = moves ? cpvmult(cpvsub(wall.position, at), 1.0 / kStep) : cpvzero;
        const cpVect v = cpBodyGetVelocity(cb);
        if (v.x != speed.x || v.y != speed.y) cpBodySetVelocity(cb, speed);
        // The shorter way round: a node's angle may jump by whole turns (a rotate-by keeps it
        // within one turn), which is no motion.
        const cpFloat spin = turns ? std::remainder(wall.angle - angle, 2.0 * M_PI) / kStep : 0.0;
        if (cpBodyGetAngularVelocity(cb) != spin) cpBodySetAngularVelocity(cb, spin);
        if (moves || turns) walls.push_back({wall.body, wall.position, wall.angle, moves});
        bi->wallAtRest = !moves && !turns;
        bi->restVersion = version;
    }

    cpSpaceStep(space, kStep);

    // Snap the walls exactly onto their targets so they never drift from their nodes. A wall
    // that only turned is still exactly where it was (speed 0, and a wall's mass is infinite, so
    // the solver's corrections leave it alone): only its angle is set.
    for (const WallTarget& wall : walls) {
        if (wall.moves) cpBodySetPosition(wall.body, wall.position);
        cpBodySetAngle(wall.body, wall.angle);
        cpSpaceReindexShapesForBody(space, wall.body);
    }

    // Dynamic bodies write their pose to their nodes (by index: nothing may be added here, but
    // stay safe if a node's setter ever does).
    for (std::size_t i = 0; i < impl_->bodies.size(); ++i) {
        PhysicsBody* body = impl_->bodies[i];
        Node* node = body->node();
        if (!body->isDynamic() || !node) continue;
        BodyImpl* bi = body->impl();
        const cpVect p = cpBodyGetPosition(bi->body);
        const Vec2 world{static_cast<float>(p.x), static_cast<float>(p.y)};
        Node* parent = node->parent();
        bi->writingBack = true;
        node->setPosition(parent ? parent->toLocal(world) : world);
        if (body->isRotationEnabled()) {
            const float degrees = nodeDegrees(cpBodyGetAngle(bi->body));
            node->setRotation(parent ? degrees - parent->worldRotation() : degrees);
        }
        bi->writingBack = false;
    }
}

namespace {

void addNow(WorldImpl& world, PhysicsBody* body) {
    BodyImpl* bi = body->impl();
    bi->world = world.world;
    bi->snapToNode();
    cpSpaceAddBody(world.space, bi->body);
    for (BodyImpl::ShapeInfo& s : bi->shapes) cpSpaceAddShape(world.space, s.shape);
    world.bodies.push_back(body);
}

void postStepAddBody(cpSpace* space, void*, void* data) {
    auto* world = static_cast<PhysicsWorld*>(cpSpaceGetUserData(space));
    world->addBody(static_cast<PhysicsBody*>(data));
}

}  // namespace

void PhysicsWorld::addBody(PhysicsBody* body) {
    if (!body) return;
    BodyImpl* bi = body->impl();
    if (bi->world == this) return;
    if (bi->world) bi->world->removeBody(body);
    if (cpSpaceIsLocked(impl_->space)) {
        // Joined inside a contact listener: add it right after the step.
        cpSpaceAddPostStepCallback(impl_->space, postStepAddBody, bi, body);
        return;
    }
    addNow(*impl_, body);
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (!body) return;
    BodyImpl* bi = body->impl();
    if (bi->world != this) return;
    if (cpSpaceIsLocked(impl_->space))
        misuse(
            "PhysicsWorld::removeBody: a body cannot leave the world inside the physics step; "
            "remove its node later (from a timer or the next update)");
    for (BodyImpl::ShapeInfo& s : bi->shapes) cpSpaceRemoveShape(impl_->space, s.shape);
    cpSpaceRemoveBody(impl_->space, bi->body);
    auto& v = impl_->bodies;
    v.erase(std::remove(v.begin(), v.end(), body), v.end());
    bi->world = nullptr;
}

}  // namespace engine
