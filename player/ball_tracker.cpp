#include "player/ball_tracker.h"

namespace player {

void BallTracker::newBall() {
    frame_ = -1;
    vy_ = 0.0f;
    haveVelocity_ = false;
    bouncedNow_ = false;
    falling_ = false;
}

void BallTracker::guessContactY(float y) {
    if (!contactLearnt_) contactY_ = y;
}

void BallTracker::observe(int frame, float y) {
    bouncedNow_ = false;
    if (frame_ < 0 || frame <= frame_) {
        frame_ = frame;
        y_ = y;
        return;
    }
    const float dt = static_cast<float>(frame - frame_);
    const float v = (y - y_) / dt;
    if (haveVelocity_) {
        const float a = (vy_ - v) / dt;
        // Free flight: the speed falls by about the same amount each frame. Bounces, pushes and
        // the speed cap give other changes, which are left out.
        if (a > 0.5f * gravity_ && a < 2.0f * gravity_) gravity_ = 0.9f * gravity_ + 0.1f * a;
    }
    // A bounce: rising after a fall, maybe with a frame at rest between the two.
    if (v < 0.0f) {
        if (!falling_ || y < lowest_) lowest_ = y;
        falling_ = true;
    } else if (v > 0.0f && falling_) {
        bouncedNow_ = true;
        falling_ = false;
        contactY_ = contactLearnt_ ? 0.5f * (contactY_ + lowest_) : lowest_;
        contactLearnt_ = true;
    }
    vy_ = v;
    haveVelocity_ = true;
    frame_ = frame;
    y_ = y;
}

int BallTracker::framesUntilBelow(float height) const {
    const float target = contactY_ + height;
    float yy = y_;
    float v = vy_;
    constexpr int kCap = 600;
    for (int k = 0; k < kCap; ++k) {
        if (yy < target) return k;
        v -= gravity_;
        yy += v;
    }
    return kCap;
}

}  // namespace player
