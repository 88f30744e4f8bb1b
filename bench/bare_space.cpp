#include "bench/bare_space.h"

#include <chipmunk/chipmunk.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/design.h"
#include "game/universal.h"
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

// A plist <dict>'s value under `key`.
pugi::xml_node dictValue(pugi::xml_node dict, const char* key) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (std::strcmp(k.text().get(), key) == 0) return k.next_sibling();
    }
    return {};
}

// A side body of the shape file as the engine reads it: numbers to float, the polygons
// (the engine gives Chipmunk their convex hull), the material.
struct FileBody {
    std::vector<std::vector<cpVect>> polygons;
    double elasticity = 0.0, friction = 0.0;
};

float number(pugi::xml_node real) {
    return static_cast<float>(std::strtod(real.text().get(), nullptr));
}

FileBody readBody(const pugi::xml_document& doc, const char* name, const std::string& file) {
    const pugi::xml_node body =
        dictValue(dictValue(doc.child("plist").child("dict"), "bodies"), name);
    if (!body) throw std::runtime_error(file + " has no body '" + name + "'");
    FileBody out;
    out.elasticity = number(dictValue(body, "restitution"));
    out.friction = number(dictValue(body, "friction"));
    for (pugi::xml_node poly : dictValue(body, "polygons").children("array")) {
        std::vector<cpVect> points;
        for (pugi::xml_node point : poly.children("array")) {
            const pugi::xml_node x = point.child("real");
            points.push_back(cpv(number(x), number(x.next_sibling("real"))));
        }
        out.polygons.push_back(std::move(points));
    }
    if (out.polygons.empty())
        throw std::runtime_error(file + ": body '" + name + "' has no polygon");
    return out;
}

cpShape* addBox(cpSpace* space, cpBody* body, double w, double h) {
    cpShape* shape = cpSpaceAddShape(space, cpBoxShapeNew(body, w, h, 0.0));
    cpShapeSetElasticity(shape, 0.5);
    cpShapeSetFriction(shape, 0.5);
    return shape;
}

}  // namespace

BareSpace::BareSpace(const std::string& shapeFile) {
    pugi::xml_document doc;
    if (!doc.load_file(shapeFile.c_str())) throw std::runtime_error("cannot read " + shapeFile);

    space_ = cpSpaceNew();
    cpSpaceSetGravity(space_, cpv(0.0, -1500.0));

    floor_ = cpSpaceAddBody(space_, cpBodyNewKinematic());
    cpBodySetPosition(floor_, cpv(kCentreX, -engine::kDesignHeight / 7.5));
    cpShapeSetFilter(addBox(space_, floor_, 1000.0, 800.0), kWallFilter);

    for (int s = 1; s <= 7; ++s) {
        cpBody* body = cpSpaceAddBody(space_, cpBodyNewKinematic());
        cpBodySetPosition(body, cpv(kCentreX, kCentreY));
        const FileBody file = readBody(doc, colours::sideBodyName(s), shapeFile);
        for (const std::vector<cpVect>& points : file.polygons) {
            // Chipmunk's hull reads one past its buffer: spare room, as the engine gives it.
            std::vector<cpVect> hull(points.size() + 2);
            const int n = cpConvexHull(static_cast<int>(points.size()), points.data(), hull.data(),
                                       nullptr, 0.0);
            cpShape* shape = cpSpaceAddShape(
                space_, cpPolyShapeNew(body, n, hull.data(), cpTransformIdentity, 0.0));
            cpShapeSetElasticity(shape, file.elasticity);
            cpShapeSetFriction(shape, file.friction);
            cpShapeSetFilter(shape, kWallFilter);
        }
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

// The kick goes in the step where the ball meets a side, from the contact's begin, as the play
// scene's contact rule gives it.
unsigned char BareSpace::onBegin(cpArbiter*, cpSpace*, void* data) {
    auto* self = static_cast<BareSpace*>(data);
    cpBodyApplyImpulseAtWorldPoint(self->ball_, cpv(0.0, 9000.0), cpBodyGetPosition(self->ball_));
    ++self->bounces_;
    return cpTrue;
}

void BareSpace::step(double sideAngle) {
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
