#include "bench/bare_space.h"

#include <chipmunk/chipmunk.h>

#include <cmath>
#include <vector>

#include "engine/design.h"
#include "tools/heptagon_geometry.h"

namespace bench {
namespace {

constexpr double kStep = 1.0 / 60.0;
// The middle of the design screen, where the game's heptagon stands.
constexpr double kCentreX = engine::kDesignWidth / 2.0;
constexpr double kCentreY = engine::kDesignHeight / 2.0;
constexpr cpCollisionType kBallType = 1;
// The walls' filter, as the play scene's: one category that their mask leaves out, so Chipmunk
// never tests two walls against each other; the ball keeps every bit.
constexpr cpBitmask kWallCategory = 1u << 1;
const cpShapeFilter kWallFilter{CP_NO_GROUP, kWallCategory, ~kWallCategory};

void cappedVelocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt) {
    cpBodyUpdateVelocity(body, gravity, damping, dt);
    const cpVect v = cpBodyGetVelocity(body);
    const cpFloat speed = cpvlength(v);
    if (speed > 850.0) cpBodySetVelocity(body, cpvmult(v, 850.0 / speed));
}

// The cap holds while positions advance too, so a kick never carries the ball further in one
// step than the cap allows (as the engine does).
void cappedPosition(cpBody* body, cpFloat dt) {
    const cpVect v = cpBodyGetVelocity(body);
    const cpFloat speed = cpvlength(v);
    if (speed <= 850.0) {
        cpBodyUpdatePosition(body, dt);
        return;
    }
    cpBodySetVelocity(body, cpvmult(v, 850.0 / speed));
    cpBodyUpdatePosition(body, dt);
    cpBodySetVelocity(body, v);
}

cpShape* addBox(cpSpace* space, cpBody* body, double w, double h) {
    cpShape* shape = cpSpaceAddShape(space, cpBoxShapeNew(body, w, h, 0.0));
    cpShapeSetElasticity(shape, 0.5);
    cpShapeSetFriction(shape, 0.5);
    return shape;
}

}  // namespace

BareSpace::BareSpace() {
    space_ = cpSpaceNew();
    cpSpaceSetGravity(space_, cpv(0.0, -1500.0));

    floor_ = cpSpaceAddBody(space_, cpBodyNewKinematic());
    cpBodySetPosition(floor_, cpv(kCentreX, -engine::kDesignHeight / 7.5));
    cpShapeSetFilter(addBox(space_, floor_, 1000.0, 800.0), kWallFilter);

    for (int s = 1; s <= 7; ++s) {
        cpBody* body = cpSpaceAddBody(space_, cpBodyNewKinematic());
        cpBodySetPosition(body, cpv(kCentreX, kCentreY));
        const auto corners = assets::sidePolygon(s);
        cpVect verts[4];
        for (int i = 0; i < 4; ++i) verts[i] = cpv(corners[i].x, corners[i].y);
        cpShape* shape =
            cpSpaceAddShape(space_, cpPolyShapeNew(body, 4, verts, cpTransformIdentity, 0.0));
        cpShapeSetElasticity(shape, 0.5);
        cpShapeSetFriction(shape, 0.5);
        cpShapeSetFilter(shape, kWallFilter);
        sides_[s - 1] = body;
    }

    ball_ = cpSpaceAddBody(space_, cpBodyNew(0.9, INFINITY));
    cpBodySetPosition(ball_, cpv(kCentreX, kCentreY));
    cpBodySetVelocityUpdateFunc(ball_, cappedVelocity);
    cpBodySetPositionUpdateFunc(ball_, cappedPosition);
    cpShapeSetCollisionType(addBox(space_, ball_, 60.0, 60.0), kBallType);

    cpCollisionHandler* handler = cpSpaceAddWildcardHandler(space_, kBallType);
    handler->beginFunc = onBegin;
    handler->userData = this;
}

BareSpace::~BareSpace() {
    // Chipmunk forbids removing while it iterates: collect first.
    std::vector<cpShape*> shapes;
    std::vector<cpBody*> bodies;
    cpSpaceEachShape(
        space_,
        [](cpShape* shape, void* out) {
            static_cast<std::vector<cpShape*>*>(out)->push_back(shape);
        },
        &shapes);
    cpSpaceEachBody(
        space_,
        [](cpBody* body, void* out) { static_cast<std::vector<cpBody*>*>(out)->push_back(body); },
        &bodies);
    for (cpShape* shape : shapes) {
        cpSpaceRemoveShape(space_, shape);
        cpShapeFree(shape);
    }
    for (cpBody* body : bodies) {
        cpSpaceRemoveBody(space_, body);
        cpBodyFree(body);
    }
    cpSpaceFree(space_);
}

unsigned char BareSpace::onBegin(cpArbiter*, cpSpace*, void* data) {
    static_cast<BareSpace*>(data)->kick_ = true;
    return cpTrue;
}

void BareSpace::step(double sideAngle) {
    if (kick_) {
        kick_ = false;
        cpBodyApplyImpulseAtWorldPoint(ball_, cpv(0.0, 9000.0), cpBodyGetPosition(ball_));
        ++bounces_;
    }
    // The ball is held on the centre line, as the play scene holds it.
    const cpVect p = cpBodyGetPosition(ball_);
    cpBodySetPosition(ball_, cpv(kCentreX, p.y));

    if (sideAngle == angle_) {
        // Walls at rest need nothing: the floor and the sides keep their pose and speed 0.
        cpSpaceStep(space_, kStep);
        return;
    }
    const double turn = std::remainder(sideAngle - angle_, 2.0 * assets::kPi);
    for (cpBody* side : sides_) cpBodySetAngularVelocity(side, turn / kStep);
    cpSpaceStep(space_, kStep);
    for (cpBody* side : sides_) {
        cpBodySetAngularVelocity(side, 0.0);
        cpBodySetAngle(side, sideAngle);
        cpSpaceReindexShapesForBody(space_, side);
    }
    angle_ = sideAngle;
}

}  // namespace bench
