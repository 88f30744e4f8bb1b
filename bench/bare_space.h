// The play scene's physics as a bare Chipmunk space, built the same way as the engine builds it
// (gravity, the floor, seven turning sides with the shape file's polygons, the capped ball, the
// walls of one category that never meets another wall) and
// stepped the way a hand-written Chipmunk program would (a turning side gets the angular velocity
// that carries it to its pose over the step and is snapped onto it; walls at rest are left
// alone), with no engine around it: the yardstick for what an engine frame costs.
// The ball is kicked up whenever it meets a side, in the step where it does. The sides turn as the
// caller says, step by step: the bench replays the turns of an engine run, so both move their walls
// in the same steps.
#pragma once

#include <string>

struct cpSpace;
struct cpBody;
struct cpArbiter;

namespace bench {

class BareSpace {
public:
    // The sides' polygons and material from `shapeFile` (the build's physics/multiple.plist),
    // as the engine reads them; throws std::runtime_error naming what it could not read.
    explicit BareSpace(const std::string& shapeFile);
    ~BareSpace();
    BareSpace(const BareSpace&) = delete;
    BareSpace& operator=(const BareSpace&) = delete;

    // One 1/60 s step at whose end the sides stand at `sideAngle` (radians, counter-clockwise as
    // Chipmunk counts; 0 is the side with tag 1 at the bottom). A changed angle turns the sides
    // the shorter way round over the step; the same angle leaves them at rest.
    void step(double sideAngle);
    // The kicks so far.
    int bounces() const { return bounces_; }

private:
    static unsigned char onBegin(cpArbiter* arb, cpSpace* space, void* data);

    cpSpace* space_ = nullptr;
    cpBody* floor_ = nullptr;
    cpBody* sides_[7] = {};
    cpBody* ball_ = nullptr;
    double angle_ = 0.0;  // the sides' angle, radians (counter-clockwise)
    int bounces_ = 0;
};

}  // namespace bench
