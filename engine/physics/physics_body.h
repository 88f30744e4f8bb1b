// A rigid body of a scene's physics world, owned by the node it is attached to.
// Units are design units (y up), seconds and the material's mass units.
//
// - Dynamic bodies move under gravity and impulses; after each physics step they write their
//   position (and rotation, unless rotation is off) to their node.
// - Non-dynamic bodies follow their node: when the node moves or turns, the body moves in the
//   world as a moving wall, with the velocity that carries it to the node's new pose over the
//   step, so it pushes dynamic bodies instead of tunnelling through them.
// - Two bodies collide when each one's category meets the other's collision mask; a contact-begin
//   event is delivered when either one's category meets the other's contact-test mask.
// - Every setter works before and after the body is attached or added to a world.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/types.h"

namespace engine {

class Node;
struct BodyImpl;

// Material of a shape. The defaults are the engine's default material.
struct Material {
    float density = 0.1f;
    float restitution = 0.5f;
    float friction = 0.5f;
};

class PhysicsBody {
public:
    ~PhysicsBody();
    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;

    // A box of `size` centred on the node.
    static std::unique_ptr<PhysicsBody> box(Size size, Material material = {});
    // A circle of `radius` centred on the node.
    static std::unique_ptr<PhysicsBody> circle(float radius, Material material = {});
    // Convex polygons, vertices in the node's unscaled space relative to the node's anchor point,
    // counter-clockwise or clockwise (either is accepted).
    static std::unique_ptr<PhysicsBody> polygons(const std::vector<std::vector<Vec2>>& polys,
                                                 Material material = {});
    // Adds one more convex polygon (shape files build bodies this way).
    void addPolygon(const std::vector<Vec2>& vertices, Material material = {});

    // The node this body is attached to, or null.
    Node* node() const { return node_; }

    // Default 0.
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    // Whether the world's gravity acts on the body. Default true.
    void setGravityEnable(bool on);
    bool isGravityEnabled() const { return gravity_; }
    // Default true.
    void setDynamic(bool dynamic);
    bool isDynamic() const { return dynamic_; }
    // Bitmasks, default: category and collision all bits, contact-test none.
    void setCategoryBitmask(std::uint32_t mask);
    void setCollisionBitmask(std::uint32_t mask);
    void setContactTestBitmask(std::uint32_t mask);
    std::uint32_t categoryBitmask() const { return category_; }
    std::uint32_t collisionBitmask() const { return collision_; }
    std::uint32_t contactTestBitmask() const { return contactTest_; }
    // Mass; by default the shapes' area times density.
    void setMass(float mass);
    float mass() const;
    // Whether the body may turn. Default true. Off: infinite moment of inertia.
    void setRotationEnable(bool on);
    bool isRotationEnabled() const { return rotation_; }
    // Speed cap in units per second, applied inside every step. Default: none (infinity).
    void setVelocityLimit(float limit);
    float velocityLimit() const { return velocityLimit_; }
    // Linear velocity, units per second.
    void setVelocity(Vec2 v);
    Vec2 velocity() const;
    // Adds `impulse` to the body's momentum, through its centre (velocity changes by
    // impulse / mass at once; the velocity limit applies at the next step).
    void applyImpulse(Vec2 impulse);

    // Internal: the node moved or turned by game code. A dynamic body jumps to the node's pose
    // at once; a moving wall follows it over the next step.
    void syncFromNode();
    // Internal: the Chipmunk side, for the physics world.
    BodyImpl* impl() const { return impl_.get(); }

private:
    PhysicsBody();
    friend class Node;
    friend class PhysicsWorld;
    friend struct BodyImpl;
    // Sets the owning node; a body not yet in a world moves to the node's pose.
    void attachTo(Node* node);

    std::unique_ptr<BodyImpl> impl_;
    Node* node_ = nullptr;
    int tag_ = 0;
    bool gravity_ = true;
    bool dynamic_ = true;
    bool rotation_ = true;
    std::uint32_t category_ = 0xFFFFFFFFu;
    std::uint32_t collision_ = 0xFFFFFFFFu;
    std::uint32_t contactTest_ = 0u;
    float velocityLimit_ = std::numeric_limits<float>::infinity();
};

// One contact between two shapes, as handed to contact-begin listeners. A and B are in the
// order the physics world reports them.
class PhysicsContact {
public:
    PhysicsContact(PhysicsBody* a, PhysicsBody* b) : a_(a), b_(b) {}
    PhysicsBody* bodyA() const { return a_; }
    PhysicsBody* bodyB() const { return b_; }
    // The nodes the two bodies are attached to.
    Node* nodeA() const;
    Node* nodeB() const;

private:
    PhysicsBody* a_;
    PhysicsBody* b_;
};

}  // namespace engine
