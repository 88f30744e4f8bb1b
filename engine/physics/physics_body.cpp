#include "engine/physics/physics_body.h"

#include <cmath>

#include "engine/misuse.h"
#include "engine/physics/physics_impl.h"
#include "engine/physics/physics_world.h"
#include "engine/scene_graph/node.h"

namespace engine {

namespace {

// Scales the body's velocity down to `limit` when it is faster.
void clampSpeed(cpBody* body, float limit) {
    if (!(limit < INFINITY)) return;
    const cpVect v = cpBodyGetVelocity(body);
    const cpFloat speed = cpvlength(v);
    if (speed > limit) cpBodySetVelocity(body, cpvmult(v, limit / speed));
}

// Gravity only when the body wants it, then the speed cap, inside every step.
void velocityFunc(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt) {
    auto* owner = static_cast<PhysicsBody*>(cpBodyGetUserData(body));
    cpBodyUpdateVelocity(body, owner->isGravityEnabled() ? gravity : cpvzero, damping, dt);
    clampSpeed(body, owner->velocityLimit());
}

// The cap also holds while positions advance, so an impulse given between steps never carries
// a body further in one step than the cap allows. The velocity itself is capped by the velocity
// function later in the same step.
void positionFunc(cpBody* body, cpFloat dt) {
    auto* owner = static_cast<PhysicsBody*>(cpBodyGetUserData(body));
    const float limit = owner->velocityLimit();
    const cpVect v = cpBodyGetVelocity(body);
    if (cpBodyGetType(body) != CP_BODY_TYPE_DYNAMIC || !(limit < INFINITY) ||
        cpvlength(v) <= limit) {
        cpBodyUpdatePosition(body, dt);
        return;
    }
    clampSpeed(body, limit);
    cpBodyUpdatePosition(body, dt);
    cpBodySetVelocity(body, v);
}

void postStepSync(cpSpace*, void*, void* data) {
    auto* impl = static_cast<BodyImpl*>(data);
    impl->syncQueued = false;
    impl->snapToNode();
}

void postStepType(cpSpace*, void*, void* data) {
    auto* impl = static_cast<BodyImpl*>(data);
    impl->typeQueued = false;
    impl->applyType();
}

// A moving wall (kinematic: infinite mass, no bias velocity) that the step found at rest would
// come out of Chipmunk's position update exactly as it went in: its position plus speed 0, its
// angle plus spin 0, its transform made again from the same two. So it is not updated, unless a
// coordinate is -0, which the update would turn into +0.
bool negativeZero(cpFloat x) {
    return x == 0.0 && std::signbit(x);
}

void wallPositionFunc(cpBody* body, cpFloat dt) {
    const BodyImpl* bi = static_cast<PhysicsBody*>(cpBodyGetUserData(body))->impl();
    if (bi->wallAtRest) {
        const cpVect v = cpBodyGetVelocity(body);
        const cpVect p = cpBodyGetPosition(body);
        if (v.x == 0.0 && v.y == 0.0 && cpBodyGetAngularVelocity(body) == 0.0 &&
            !negativeZero(p.x) && !negativeZero(p.y) && !negativeZero(cpBodyGetAngle(body)))
            return;
    }
    cpBodyUpdatePosition(body, dt);
}

}  // namespace

// --- BodyImpl ---

BodyImpl::BodyImpl(PhysicsBody* o) : owner(o) {
    // Dynamic, with gravity and no cap: Chipmunk's own integration is the body's (the owner's
    // switches are not set yet; their setters choose again).
    body = cpBodyNew(1.0, INFINITY);
    cpBodySetUserData(body, owner);
}

BodyImpl::~BodyImpl() {
    for (ShapeInfo& s : shapes) cpShapeFree(s.shape);
    cpBodyFree(body);
}

cpSpace* BodyImpl::space() const {
    return world ? world->impl()->space : nullptr;
}

void BodyImpl::addShape(cpShape* shape, double area, double unitMoment, const Material& m) {
    cpShapeSetElasticity(shape, m.restitution);
    cpShapeSetFriction(shape, m.friction);
    cpShapeSetUserData(shape, owner);
    shapes.push_back({shape, area, m.density, unitMoment});
    applyFilter();
    if (cpSpace* s = space()) {
        if (cpSpaceIsLocked(s))
            misuse(
                "PhysicsBody: add shapes before or after the physics step, not inside a contact "
                "listener");
        cpSpaceAddShape(s, shape);
    }
    applyMass();
}

double BodyImpl::totalMass() const {
    if (massOverride > 0.0) return massOverride;
    double m = 0.0;
    for (const ShapeInfo& s : shapes) m += s.area * s.density;
    return m > 0.0 ? m : 1.0;  // a body without area or density still needs a mass
}

void BodyImpl::applyMass() {
    wallAtRest = false;
    if (cpBodyGetType(body) != CP_BODY_TYPE_DYNAMIC) return;
    const double mass = totalMass();
    double moment = INFINITY;
    if (owner->isRotationEnabled()) {
        // Share the mass out over the shapes in proportion to area * density (or area alone
        // when no shape has density), and add up their moments about the body's origin.
        double weightSum = 0.0, areaSum = 0.0;
        for (const ShapeInfo& s : shapes) {
            weightSum += s.area * s.density;
            areaSum += s.area;
        }
        double sum = 0.0;
        for (const ShapeInfo& s : shapes) {
            const double share = weightSum > 0.0 ? s.area * s.density / weightSum
                                 : areaSum > 0.0 ? s.area / areaSum
                                                 : 0.0;
            sum += s.unitMoment * mass * share;
        }
        if (sum > 0.0 && std::isfinite(sum)) moment = sum;
    }
    cpBodySetMass(body, mass);
    cpBodySetMoment(body, moment);
}

void BodyImpl::applyFilter() {
    const cpShapeFilter filter =
        cpShapeFilterNew(CP_NO_GROUP, owner->categoryBitmask(), owner->collisionBitmask());
    for (ShapeInfo& s : shapes) cpShapeSetFilter(s.shape, filter);
}

void BodyImpl::applyType() {
    wallAtRest = false;
    const cpBodyType type = owner->isDynamic() ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_KINEMATIC;
    if (cpBodyGetType(body) == type) return;
    cpBodySetType(body, type);
    if (type == CP_BODY_TYPE_KINEMATIC) {
        cpBodySetVelocity(body, cpvzero);
        cpBodySetAngularVelocity(body, 0.0);
    }
    applyMass();
    chooseIntegration();
}

void BodyImpl::chooseIntegration() {
    // Chipmunk's own functions wherever ours would do exactly what they do: its velocity update
    // skips a moving wall (kinematic) and gives a dynamic body the world's gravity, and without a
    // cap there is nothing to clamp. Every moving wall and an uncapped falling body skip the
    // wrappers' calls in every step.
    wallAtRest = false;
    const bool capped = owner->velocityLimit() < INFINITY;
    const bool dynamic = cpBodyGetType(body) == CP_BODY_TYPE_DYNAMIC;
    const bool ownVelocity = capped || (dynamic && !owner->isGravityEnabled());
    cpBodySetVelocityUpdateFunc(body, ownVelocity ? velocityFunc : cpBodyUpdateVelocity);
    cpBodySetPositionUpdateFunc(body, capped && dynamic ? positionFunc
                                      : dynamic         ? cpBodyUpdatePosition
                                                        : wallPositionFunc);
}

void BodyImpl::snapToNode() {
    wallAtRest = false;
    Node* node = owner->node();
    if (!node) return;
    const Vec2 p = node->worldPosition();
    cpBodySetPosition(body, cpv(p.x, p.y));
    cpBodySetAngle(body, chipmunkAngle(node->worldRotation()));
    if (cpSpace* s = space()) cpSpaceReindexShapesForBody(s, body);
}

// --- PhysicsBody ---

PhysicsBody::PhysicsBody() : impl_(std::make_unique<BodyImpl>(this)) {}

PhysicsBody::~PhysicsBody() {
    if (impl_->world) impl_->world->removeBody(this);
}

std::unique_ptr<PhysicsBody> PhysicsBody::box(Size size, Material material) {
    std::unique_ptr<PhysicsBody> b(new PhysicsBody());
    cpShape* shape = cpBoxShapeNew(b->impl_->body, size.width, size.height, 0.0);
    b->impl_->addShape(shape, double(size.width) * size.height,
                       cpMomentForBox(1.0, size.width, size.height), material);
    return b;
}

std::unique_ptr<PhysicsBody> PhysicsBody::circle(float radius, Material material) {
    std::unique_ptr<PhysicsBody> b(new PhysicsBody());
    cpShape* shape = cpCircleShapeNew(b->impl_->body, radius, cpvzero);
    b->impl_->addShape(shape, cpAreaForCircle(0.0, radius),
                       cpMomentForCircle(1.0, 0.0, radius, cpvzero), material);
    return b;
}

std::unique_ptr<PhysicsBody> PhysicsBody::polygons(const std::vector<std::vector<Vec2>>& polys,
                                                   Material material) {
    std::unique_ptr<PhysicsBody> b(new PhysicsBody());
    for (const auto& poly : polys) b->addPolygon(poly, material);
    return b;
}

void PhysicsBody::addPolygon(const std::vector<Vec2>& vertices, Material material) {
    if (vertices.size() < 3) misuse("PhysicsBody::addPolygon: a polygon needs at least 3 vertices");
    std::vector<cpVect> in;
    in.reserve(vertices.size());
    for (Vec2 v : vertices) in.push_back(cpv(v.x, v.y));
    // The convex hull, counter-clockwise: either winding of a convex polygon gives the same.
    // Chipmunk's hull reads one vertex past the end of its buffer in its last partition (the
    // value is not used), so the buffer has spare room: without it that read can fall off the
    // end of the heap block and crash.
    std::vector<cpVect> hull(in.size() + 2);
    const int n = cpConvexHull(int(in.size()), in.data(), hull.data(), nullptr, 0.0);
    if (n < 3)
        misuse("PhysicsBody::addPolygon: the polygon has no area (its vertices are on one line)");
    cpShape* shape = cpPolyShapeNew(impl_->body, n, hull.data(), cpTransformIdentity, 0.0);
    impl_->addShape(shape, cpAreaForPoly(n, hull.data(), 0.0),
                    cpMomentForPoly(1.0, n, hull.data(), cpvzero, 0.0), material);
}

void PhysicsBody::setGravityEnable(bool on) {
    gravity_ = on;
    impl_->chooseIntegration();
}

void PhysicsBody::setDynamic(bool dynamic) {
    dynamic_ = dynamic;
    cpSpace* s = impl_->space();
    if (s && cpSpaceIsLocked(s)) {
        // Inside a step Chipmunk cannot move the body between its lists: do it right after.
        if (!impl_->typeQueued) {
            impl_->typeQueued = true;
            cpSpaceAddPostStepCallback(s, postStepType, &impl_->typeQueued, impl_.get());
        }
        return;
    }
    impl_->applyType();
}

void PhysicsBody::setCategoryBitmask(std::uint32_t mask) {
    category_ = mask;
    impl_->applyFilter();
}

void PhysicsBody::setCollisionBitmask(std::uint32_t mask) {
    collision_ = mask;
    impl_->applyFilter();
}

void PhysicsBody::setContactTestBitmask(std::uint32_t mask) {
    contactTest_ = mask;
}

void PhysicsBody::setMass(float mass) {
    if (!(mass > 0.0f) || !std::isfinite(mass))
        misuse("PhysicsBody::setMass: the mass must be positive and finite");
    impl_->massOverride = mass;
    impl_->applyMass();
}

float PhysicsBody::mass() const {
    return static_cast<float>(impl_->totalMass());
}

void PhysicsBody::setRotationEnable(bool on) {
    rotation_ = on;
    impl_->wallAtRest = false;
    if (!on) cpBodySetAngularVelocity(impl_->body, 0.0);
    impl_->applyMass();
}

void PhysicsBody::setVelocityLimit(float limit) {
    if (!(limit >= 0.0f))
        misuse("PhysicsBody::setVelocityLimit: the limit must be 0 or more (infinity for none)");
    velocityLimit_ = limit;
    impl_->chooseIntegration();
}

void PhysicsBody::setVelocity(Vec2 v) {
    impl_->wallAtRest = false;
    cpBodySetVelocity(impl_->body, cpv(v.x, v.y));
}

Vec2 PhysicsBody::velocity() const {
    const cpVect v = cpBodyGetVelocity(impl_->body);
    return {static_cast<float>(v.x), static_cast<float>(v.y)};
}

void PhysicsBody::applyImpulse(Vec2 impulse) {
    impl_->wallAtRest = false;
    cpBody* b = impl_->body;
    cpBodyApplyImpulseAtWorldPoint(b, cpv(impulse.x, impulse.y),
                                   cpBodyLocalToWorld(b, cpBodyGetCenterOfGravity(b)));
}

void PhysicsBody::attachTo(Node* node) {
    node_ = node;
    impl_->wallAtRest = false;
    if (!impl_->world) impl_->snapToNode();
}

void PhysicsBody::syncFromNode() {
    if (!node_ || impl_->writingBack) return;
    cpSpace* s = impl_->space();
    if (!s) {
        impl_->snapToNode();  // not in a world yet: start at the node's pose
        return;
    }
    if (!dynamic_) return;  // a moving wall follows its node over the next step
    if (cpSpaceIsLocked(s)) {
        if (!impl_->syncQueued) {
            impl_->syncQueued = true;
            cpSpaceAddPostStepCallback(s, postStepSync, &impl_->syncQueued, impl_.get());
        }
        return;
    }
    impl_->snapToNode();
}

// --- PhysicsContact ---

Node* PhysicsContact::nodeA() const {
    return a_ ? a_->node() : nullptr;
}

Node* PhysicsContact::nodeB() const {
    return b_ ? b_->node() : nullptr;
}

}  // namespace engine
