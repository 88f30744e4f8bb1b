// The play scene's physics as a bare Chipmunk space, built the same way as the engine builds it
// (gravity, the floor, seven turning sides from the heptagon's geometry, the capped ball) and
// stepped the same way (moving walls get the velocity that carries them to their pose, then are
// snapped onto it), with no engine around it: the yardstick for what an engine frame costs.
// The ball bounces on whatever side it meets, and after every bounce the sides turn by up to
// three sevenths, a sixth of a side per frame, as the built-in player turns them.
#pragma once

struct cpSpace;
struct cpBody;
struct cpArbiter;

namespace bench {

class BareSpace {
public:
    BareSpace();
    ~BareSpace();
    BareSpace(const BareSpace&) = delete;
    BareSpace& operator=(const BareSpace&) = delete;

    // One 1/60 s step, walls included.
    void step();
    int bounces() const { return bounces_; }

private:
    static unsigned char onBegin(cpArbiter* arb, cpSpace* space, void* data);

    cpSpace* space_ = nullptr;
    cpBody* floor_ = nullptr;
    cpBody* sides_[7] = {};
    cpBody* ball_ = nullptr;
    double angle_ = 0.0;      // the sides' angle, radians (counter-clockwise)
    int turnFramesLeft_ = 0;  // frames left in the turns under way
    bool kick_ = false;       // the ball touched a side in the last step
    int bounces_ = 0;
};

}  // namespace bench
