// Follows the ball's height from frame to frame, as an eye does: its speed from the change of
// position, the pull of gravity from the change of speed in free flight, and the height at which
// it bounces from where it turned back up. Nothing is read from the physics body.
//
// Units: design units and frames (speeds in units per frame, gravity in units per frame squared,
// positive downwards). Before the first bounce the bounce height is a guess given by the caller.
#pragma once

namespace player {

class BallTracker {
public:
    // Forgets the flight seen so far (a new ball); keeps what was learnt about gravity and the
    // bounce height, which do not change between games.
    void newBall();
    // The bounce height to assume until a bounce has been seen (units).
    void guessContactY(float y);

    // The ball's centre height in frame `frame`; call once per frame, frames ascending.
    void observe(int frame, float y);

    float y() const { return y_; }
    // Units per frame, up positive; 0 until two frames have been seen.
    float vy() const { return vy_; }
    // Units per frame squared, downwards positive.
    float gravity() const { return gravity_; }
    // The centre height at which the ball touches the bottom side.
    float contactY() const { return contactY_; }
    bool contactLearnt() const { return contactLearnt_; }
    // Whether the ball turned from falling to rising in the last observed frame.
    bool bouncedNow() const { return bouncedNow_; }
    // Height of the ball above its contact height now.
    float height() const { return y_ - contactY_; }
    // Whole frames from now during which the ball, flying freely, stays at least `height` above
    // its contact height; 0 when it is lower now; capped at 600.
    int framesUntilBelow(float height) const;

private:
    int frame_ = -1;
    float y_ = 0.0f;
    float vy_ = 0.0f;
    bool haveVelocity_ = false;
    float gravity_ = 1500.0f / 3600.0f;  // a first guess; refined from what is seen
    float contactY_ = 0.0f;
    bool contactLearnt_ = false;
    bool bouncedNow_ = false;
    bool falling_ = false;
    float lowest_ = 0.0f;  // lowest height of the fall in progress
};

}  // namespace player
