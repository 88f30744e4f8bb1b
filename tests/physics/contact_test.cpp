// Contact-begin delivery: which pairs reach the scene's listeners, which collide, what a veto
// does, the A/B order, and what listeners may safely do inside the step.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/physics_impl.h"
#include "tests/physics/physics_env.h"

using engine::Node;
using engine::PhysicsBody;
using engine::PhysicsContact;
using engine::Size;
using engine::Vec2;
using physics_test::World;

namespace {

// All 32 bits set. As a category it meets every non-zero mask, and as a mask every non-zero
// category.
constexpr std::uint32_t kAll = 0xFFFFFFFFu;

// A 20 x 20 box dropped from just above a 400 x 20 floor whose top is at y = 10.
struct Drop {
    World w;
    Node* floor;
    Node* box;
    int delivered = 0;

    Drop() {
        floor = w.addWall({400.0f, 20.0f}, {0.0f, 0.0f}, 1);
        // The box's underside starts at y = 15, 5 units above the floor's top, so contact begins
        // only after a few steps and a test can set masks and listeners first.
        box = w.add(PhysicsBody::box({20.0f, 20.0f}), {0.0f, 25.0f}, 2);
    }
    // The listener keeps a pointer to this Drop, so the Drop must stay at the same address while
    // its world is stepped.
    void listen(bool answer) {
        w.scene->addContactListener({[this, answer](PhysicsContact&) {
            ++delivered;
            return answer;
        }});
    }
    // Whether the box ended up resting on the floor (rather than falling through it).
    bool landed() const { return box->position().y > 15.0f; }
};

struct MaskCase {
    const char* name;
    std::uint32_t catBox, colBox, testBox;
    std::uint32_t catFloor, colFloor, testFloor;
    bool delivered;
    bool collided;
};

// Two bodies collide only if each one's collision mask meets the other's category. An event also
// needs at least one contact test mask to meet the other body's category. In the row "box's mask
// misses the floor", 4 & 2 is 0, so there is no event although the test bits 2 & 2 match.
TEST(ContactMasks, DeliveryAndCollisionFollowTheBitmasks) {
    const MaskCase cases[] = {
        {"defaults: collide, no event", kAll, kAll, 0, kAll, kAll, 0, false, true},
        {"box tests the floor's category", 1, kAll, 2, 2, kAll, 0, true, true},
        {"floor tests the box's category", 1, kAll, 0, 2, kAll, 1, true, true},
        {"test bits meet no category", 1, kAll, 4, 2, kAll, 8, false, true},
        {"test bits meet only the owner's category", 1, kAll, 1, 2, kAll, 2, false, true},
        {"box's mask misses the floor", 1, 4, 2, 2, kAll, 1, false, false},
        {"floor's mask misses the box", 1, kAll, 2, 2, 4, 1, false, false},
        {"both masks meet", 1, 2, 2, 2, 1, 0, true, true},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, so no listener, count or mask carries over.
        Drop d;
        PhysicsBody* box = d.box->physicsBody();
        PhysicsBody* floor = d.floor->physicsBody();
        box->setCategoryBitmask(c.catBox);
        box->setCollisionBitmask(c.colBox);
        box->setContactTestBitmask(c.testBox);
        floor->setCategoryBitmask(c.catFloor);
        floor->setCollisionBitmask(c.colFloor);
        floor->setContactTestBitmask(c.testFloor);
        d.listen(true);
        d.w.steps(30);
        EXPECT_EQ(d.delivered > 0, c.delivered);
        EXPECT_EQ(d.landed(), c.collided);
    }
}

TEST(ContactMasks, BitmasksSetBeforeTheBodyJoinsTheWorldApply) {
    World w;
    w.addWall({400.0f, 20.0f}, {0.0f, 0.0f});
    auto body = PhysicsBody::box({20.0f, 20.0f});
    // The mask is set while the body has no node or world, so it has to be carried over when the
    // body joins. Zero meets no category.
    body->setCollisionBitmask(0);
    Node* box = w.add(std::move(body), {0.0f, 25.0f});
    w.steps(30);
    EXPECT_LT(box->position().y, -15.0f) << "a body that collides with nothing falls through";
}

TEST(ContactVeto, EveryListenerMustAgreeForTheContactToGoOn) {
    struct Case {
        std::vector<bool> answers;
        bool landed;
    };
    // The rows {true, false} and {false, true} show that the position of the refusing listener
    // does not matter.
    const Case cases[] = {{{true}, true},
                          {{false}, false},
                          {{true, false}, false},
                          {{false, true}, false},
                          {{true, true}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "listeners: " << c.answers.size() << ", first answers " << c.answers[0]);
        Drop d;
        // Bit 1 meets the category of the floor, which keeps its default here. Without a test bit
        // no listener would be called.
        d.box->physicsBody()->setContactTestBitmask(1);
        std::vector<int> calls(c.answers.size(), 0);
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            // On different nodes: listeners anywhere in the scene hear the scene's contacts.
            Node* owner = i == 0 ? static_cast<Node*>(d.w.scene.get()) : d.floor;
            const bool answer = c.answers[i];
            // The index and answer are copied because they end with this loop pass, before the
            // steps run. The counts are held by reference and must outlive the steps.
            owner->addContactListener({[&calls, i, answer](PhysicsContact&) {
                ++calls[i];
                return answer;
            }});
        }
        d.w.steps(30);
        EXPECT_EQ(d.landed(), c.landed);
        // Exactly 1 also for a refused contact: it is not raised again while the box sinks through
        // the floor. A second listener is called even after the first has refused.
        for (int n : calls) EXPECT_EQ(n, 1) << "every listener hears the contact once";
    }
}

TEST(ContactOrder, ListenersSeeBothBodiesInEitherOrder) {
    // Chipmunk puts a circle before a polygon, so swapping which of the two is the ball
    // gives both orders.
    std::set<std::pair<int, int>> seen;
    for (bool ballIsCircle : {true, false}) {
        World w;
        auto floorBody =
            ballIsCircle ? PhysicsBody::box({400.0f, 20.0f}) : PhysicsBody::circle(200.0f);
        // A circle of radius 200 centred on the origin has its top at y = 200. Either ball reaches
        // 10 units below its centre, so starting 15 above the top leaves a gap of 5.
        const float floorTop = ballIsCircle ? 10.0f : 200.0f;
        Node* floor = w.add(std::move(floorBody), {0.0f, 0.0f}, 1);
        floor->physicsBody()->setDynamic(false);
        floor->physicsBody()->setTag(1);
        auto ballBody =
            ballIsCircle ? PhysicsBody::circle(10.0f) : PhysicsBody::box({20.0f, 20.0f});
        ballBody->setContactTestBitmask(1);
        Node* ball = w.add(std::move(ballBody), {0.0f, floorTop + 15.0f}, 8);
        w.scene->addContactListener({[&](PhysicsContact& c) {
            EXPECT_EQ(c.nodeA(), c.bodyA()->node());
            EXPECT_EQ(c.nodeB(), c.bodyB()->node());
            // A set compares the two nodes without regard to order; the order itself is recorded
            // in the tags below.
            const std::set<Node*> nodes{c.nodeA(), c.nodeB()};
            EXPECT_EQ(nodes, (std::set<Node*>{ball, floor}));
            seen.insert({c.nodeA()->tag(), c.nodeB()->tag()});
            return true;
        }});
        w.steps(20);
        EXPECT_GT(ball->position().y, floorTop) << "the ball rests on the floor";
    }
    // The circular ball (tag 8) comes first on the box floor, and the circular floor (tag 1) comes
    // first under the box ball.
    EXPECT_EQ(seen, (std::set<std::pair<int, int>>{{8, 1}, {1, 8}}));
}

TEST(ContactListener, MayKickMoveAndAddBodiesInsideTheStep) {
    Drop d;
    PhysicsBody* box = d.box->physicsBody();
    box->setMass(0.9f);
    box->setContactTestBitmask(1);
    Node* added = nullptr;
    d.w.scene->addContactListener({[&](PhysicsContact& c) {
        Node* ball = c.nodeA() == d.box ? c.nodeA() : c.nodeB();
        // An impulse of 900 on a mass of 0.9 adds 1000 units/s upwards. The box has reached only
        // about 120 units/s in its fall of 5 units, so the check for more than 500 holds with room
        // to spare.
        ball->physicsBody()->applyImpulse({0.0f, 900.0f});
        ball->setPositionX(50.0f);
        // The guard adds one body only, even if the contact begins again in a later step.
        if (!added) added = d.w.add(PhysicsBody::box({10.0f, 10.0f}), {-100.0f, 100.0f});
        return true;
    }});
    // Stops right after the step in which the listener ran, so the checks below see the kick and
    // the move before gravity wears them down. The limit of 30 keeps a missing contact from
    // looping forever.
    for (int i = 0; i < 30 && !added; ++i) d.w.steps(1);  // until the box lands
    ASSERT_NE(added, nullptr);
    EXPECT_GT(box->velocity().y, 500.0f) << "the kick counts";
    EXPECT_NEAR(d.box->position().x, 50.0f, 1e-3) << "the move inside the step is kept";
    const float y = added->position().y;
    d.w.steps(5);
    EXPECT_LT(added->position().y, y) << "a body added inside the step falls from then on";
}

TEST(ContactListenerDeathTest, RemovingABodyInsideTheStepStopsWithAMessage) {
    EXPECT_DEATH(
        {
            Drop d;
            d.box->physicsBody()->setContactTestBitmask(1);
            d.w.scene->addContactListener({[&](PhysicsContact& c) {
                // Either body would do, since the rule holds for whichever one is removed. The
                // whole scene is built inside the death statement, so it exists only in the child
                // process that dies.
                d.w.world->removeBody(c.bodyA());
                return true;
            }});
            d.w.steps(30);
        },
        "cannot leave the world inside the physics step");
}

}  // namespace
