// The Chipmunk side of PhysicsBody and PhysicsWorld. Private to the engine: the only engine
// header that includes Chipmunk, and no public header includes it.
//
// Invariants:
// - A BodyImpl owns its cpBody and cpShapes from the body's creation to its destruction.
// - Shapes carry no Chipmunk mass; the body's mass and moment are set by applyMass() from our
//   own bookkeeping, with the centre of gravity at the body's origin (the node's anchor point).
// - `world` is set while the body is in a world's space (shapes and body added).
// - The body's velocity and position functions are the engine's wrappers (gravity switch, speed
//   cap) only while they would differ from Chipmunk's own; chooseIntegration() runs after every
//   change of the Chipmunk body type, the gravity switch or the limit.
// - A moving wall's centre of gravity is its origin and its mass infinite, so a step with speed
//   0 leaves its position exactly as it was.
// - `wallAtRest` is cleared by every function here that sets something on the Chipmunk body
//   from outside the step, so while it is set only the step itself has touched the body since
//   the step that found it at rest. While it is set and the wall's speed and spin are 0,
//   Chipmunk's step does not update the wall's position (it would come out the same).
#pragma once

#include <chipmunk/chipmunk.h>

#include <cstdint>
#include <vector>

#include "engine/physics/physics_body.h"

namespace engine {

class PhysicsWorld;
class Scene;

struct BodyImpl {
    struct ShapeInfo {
        cpShape* shape = nullptr;
        double area = 0.0;        // square units
        double density = 0.0;     // mass per square unit
        double unitMoment = 0.0;  // moment about the body's origin for a mass of 1
    };

    explicit BodyImpl(PhysicsBody* owner);
    ~BodyImpl();

    // Adds a shape that the caller just created on `body`, with its area and unit moment.
    void addShape(cpShape* shape, double area, double unitMoment, const Material& material);
    // Sets the Chipmunk mass and moment (dynamic bodies only) from the shapes, the mass
    // override and the rotation switch.
    void applyMass();
    // Mass from the shapes, or the override.
    double totalMass() const;
    // Applies the bitmasks of the owner to every shape.
    void applyFilter();
    // Sets the Chipmunk body type from the owner's dynamic switch (then the mass).
    void applyType();
    // Sets the velocity and position functions from the Chipmunk body type, the gravity switch
    // and the velocity limit: the engine's own only where they differ from Chipmunk's.
    void chooseIntegration();
    // Puts the body at its node's world pose at once (and reindexes its shapes in a space).
    void snapToNode();
    // The space the body is in, or null.
    cpSpace* space() const;

    PhysicsBody* owner;
    cpBody* body = nullptr;
    std::vector<ShapeInfo> shapes;
    double massOverride = 0.0;  // > 0 when setMass was called
    PhysicsWorld* world = nullptr;
    bool writingBack = false;  // set while the world writes the body's pose to its node
    bool syncQueued = false;   // a post-step pose sync is pending
    bool typeQueued = false;   // a post-step body type change is pending
    // The last step found this moving wall exactly on its node's pose with speed and spin 0,
    // at its node's world pose version `restVersion`. While that version stays, the next step
    // would find the same and set nothing, so it leaves the wall alone.
    bool wallAtRest = false;
    std::uint64_t restVersion = 0;
};

// The world's side. `bodies` is in the order the bodies were added.
// A moving wall of the current step: where its node is.
struct WallTarget {
    cpBody* body;
    cpVect position;
    cpFloat angle;
    bool moves = false;  // the position changes (else only the angle)
};

struct WorldImpl {
    Scene* scene = nullptr;
    PhysicsWorld* world = nullptr;
    cpSpace* space = nullptr;
    std::vector<PhysicsBody*> bodies;
    // The walls that move in this step; kept to reuse its storage from step to step.
    std::vector<WallTarget> walls;
    int debugDrawMask = 0;
};

// Chipmunk angle (radians, counter-clockwise) from node degrees (clockwise), and back.
inline cpFloat chipmunkAngle(float degreesClockwise) {
    return -static_cast<cpFloat>(degreesClockwise) * CP_PI / 180.0;
}
inline float nodeDegrees(cpFloat angle) {
    return static_cast<float>(-angle * 180.0 / CP_PI);
}

}  // namespace engine
