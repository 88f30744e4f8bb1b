// The play scene's physics as a bare Chipmunk space, built the same way as the engine builds it
// (gravity, the floor, seven turning sides from the heptagon's geometry, the capped ball) and
// stepped the way a hand-written Chipmunk program would (a turning side gets the angular velocity
// that carries it to its pose over the step and is snapped onto it; walls at rest are left
// alone), with no engine around it: the yardstick for what an engine frame costs.
// The ball bounces on whatever side it meets, and after every bounce the sides turn by up to
// three sevenths, a sixth of a side per frame, once the ball has risen clear, as the built-in
// player turns them.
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
    int turnDelay_ = 0;       // frames to wait after a bounce before turning
    bool kick_ = false;       // the ball touched a side in the last step
    int bounces_ = 0;
};

}  // namespace bench
