/*
 * Implements the actions that change a node frame by frame, and the functions that build them.
 * Interval actions count whole frames and turn the count into a progress t, which their update()
 * applies to values captured in start(). Sequence and RepeatForever own other actions and drive
 * them through the same start, step and done calls. start() has to come before step(), since it
 * sets the target, and calling it again rewinds an action for another round.
 */
#include "engine/actions/actions.h"

#include <algorithm>
#include <cmath>

#include "engine/misuse.h"
#include "engine/scene_graph/node.h"

namespace engine {

void Action::start(Node* target) {
    target_ = target;
}

// At least one frame is used even for a zero duration, so each interval action gets a step in
// which t is 1 and its end value is applied.
IntervalAction::IntervalAction(float seconds)
    : duration_(std::max(0.0f, seconds)), frames_(std::max(1, framesFor(seconds))) {}

void IntervalAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
}

// At 60 frames a second, 0.085 s is 5.1 frames, so frames_ is 6: step 1 gives t = 1/5.1, about
// 0.196, step 5 about 0.98, and step 6 exactly 1. A one-frame action goes straight to 1, so a zero
// duration does not reach the division. Further steps do nothing.
void IntervalAction::step() {
    if (elapsed_ >= frames_) return;
    ++elapsed_;
    // Progress from the frame count, never accumulated; the last frame lands on exactly 1.
    const float t =
        elapsed_ >= frames_
            ? 1.0f
            : std::min(1.0f, static_cast<float>(elapsed_) / (duration_ * kFramesPerSecond));
    update(t);
}

bool IntervalAction::done() const {
    return elapsed_ >= frames_;
}

namespace {

class RotateBy : public IntervalAction {
public:
    RotateBy(float seconds, float degrees) : IntervalAction(seconds), degrees_(degrees) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        // Whole turns are dropped from the start angle: angles that only ever grow (every tap
        // turning the same way) would otherwise lose precision in single floats and drift off
        // the side positions after a few thousand turns.
        from_ = std::fmod(target->rotation(), 360.0f);
    }
    // Only the duration and the angle are copied; the clone takes its own start angle when it is
    // started.
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<RotateBy>(duration(), degrees_);
    }

protected:
    // Sets the angle outright instead of adding to the current one, so rounding does not build up
    // over the steps. From 350 by 90, it ends at 440, and the next start brings that back to 80.
    void update(float t) override { target_->setRotation(from_ + degrees_ * t); }

private:
    float degrees_;
    float from_ = 0.0f;
};

class MoveTo : public IntervalAction {
public:
    MoveTo(float seconds, Vec2 to) : IntervalAction(seconds), to_(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->position();
    }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<MoveTo>(duration(), to_);
    }

protected:
    void update(float t) override {
        // The last step assigns the target itself, because from_ + (to_ - from_) can miss it by a
        // rounding error.
        target_->setPosition(t >= 1.0f ? to_ : from_ + (to_ - from_) * t);
    }

private:
    Vec2 to_;
    Vec2 from_;
};

class ScaleTo : public IntervalAction {
public:
    ScaleTo(float seconds, float scale) : IntervalAction(seconds), to_(scale) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        // The axes may start from different scales, so each is led separately to the common end:
        // from x 1 and y 3 to 2, halfway gives 1.5 and 2.5.
        fromX_ = target->scaleX();
        fromY_ = target->scaleY();
    }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<ScaleTo>(duration(), to_);
    }

protected:
    void update(float t) override {
        if (t >= 1.0f) {
            target_->setScale(to_);
            return;
        }
        target_->setScaleX(fromX_ + (to_ - fromX_) * t);
        target_->setScaleY(fromY_ + (to_ - fromY_) * t);
    }

private:
    float to_;
    float fromX_ = 1.0f;
    float fromY_ = 1.0f;
};

class CallFunc : public Action {
public:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    void start(Node* target) override {
        Action::start(target);
        done_ = false;
    }
    void step() override {
        if (done_) return;
        // Set before the call, so the action already counts as done if the call-back looks at it
        // or steps it again. An empty function is skipped but still completes.
        done_ = true;
        if (fn_) fn_();
    }
    bool done() const override { return done_; }
    std::unique_ptr<Action> clone() const override { return std::make_unique<CallFunc>(fn_); }
    bool isInstant() const override { return true; }

private:
    std::function<void()> fn_;
    bool done_ = false;
};

class Sequence : public Action {
public:
    explicit Sequence(std::vector<std::unique_ptr<Action>> actions) : actions_(std::move(actions)) {
        for (const auto& a : actions_) {
            if (!a) {
                misuse("sequence() got an empty action");
            }
        }
    }
    // A leading interval action starts with the sequence, so it takes its start values (a
    // rotate-by's angle) when the sequence is run, not a frame later.
    void start(Node* target) override {
        Action::start(target);
        index_ = 0;
        // A leading instant action is left for the first step() to start; an empty sequence has
        // nothing to start and is already done.
        currentStarted_ = !actions_.empty() && !actions_.front()->isInstant();
        if (currentStarted_) actions_.front()->start(target);
    }
    // One frame of game time: instant actions cost none, the first interval action met takes
    // the frame; when it completes, the instant actions after it run in the same frame.
    void step() override {
        // For a 6-frame turn followed by a call-back, steps 1 to 5 leave the loop at the
        // unfinished turn. Step 6 completes it, moves index_ on and runs the call-back in the same
        // pass.
        bool frameUsed = false;
        while (index_ < actions_.size()) {
            Action& a = *actions_[index_];
            if (!currentStarted_) {
                // A second interval action waits for the next frame before it is even started, so
                // it captures its start values after the call-backs in between have run.
                if (frameUsed && !a.isInstant()) break;
                a.start(target_);
                currentStarted_ = true;
            }
            if (!a.isInstant()) {
                if (frameUsed) break;
                frameUsed = true;
            }
            a.step();
            if (!a.done()) break;
            ++index_;
            currentStarted_ = false;
        }
    }
    bool done() const override { return index_ >= actions_.size(); }
    std::unique_ptr<Action> clone() const override {
        std::vector<std::unique_ptr<Action>> copy;
        copy.reserve(actions_.size());
        for (const auto& a : actions_) copy.push_back(a->clone());
        return std::make_unique<Sequence>(std::move(copy));
    }
    bool isInstant() const override {
        // Also true for an empty list. One interval action inside is enough to make a nested
        // sequence take up the frame of the outer one.
        return std::all_of(actions_.begin(), actions_.end(),
                           [](const std::unique_ptr<Action>& a) { return a->isInstant(); });
    }

private:
    std::vector<std::unique_ptr<Action>> actions_;
    std::size_t index_ = 0;
    bool currentStarted_ = false;
};

class RepeatForever : public Action {
public:
    explicit RepeatForever(std::unique_ptr<Action> inner) : inner_(std::move(inner)) {
        if (!inner_) {
            misuse("repeatForever() got no action");
        }
    }
    void start(Node* target) override {
        Action::start(target);
        inner_->start(target);
    }
    // A new round starts in the frame after the previous one completed: no time carries over.
    void step() override {
        // start() captures values afresh, so a repeated rotate-by continues from the angle the
        // last round reached. An instant inner action runs once per frame, as each step() makes
        // one pass.
        if (inner_->done()) inner_->start(target_);
        inner_->step();
    }
    bool done() const override { return false; }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<RepeatForever>(inner_->clone());
    }

private:
    std::unique_ptr<Action> inner_;
};

}  // namespace

std::unique_ptr<Action> rotateBy(float seconds, float degrees) {
    return std::make_unique<RotateBy>(seconds, degrees);
}

std::unique_ptr<Action> moveTo(float seconds, Vec2 target) {
    return std::make_unique<MoveTo>(seconds, target);
}

std::unique_ptr<Action> scaleTo(float seconds, float scale) {
    return std::make_unique<ScaleTo>(seconds, scale);
}

std::unique_ptr<Action> callFunc(std::function<void()> fn) {
    return std::make_unique<CallFunc>(std::move(fn));
}

std::unique_ptr<Action> sequence(std::vector<std::unique_ptr<Action>> actions) {
    return std::make_unique<Sequence>(std::move(actions));
}

// In a sequence, actions placed after this one are not reached, because its done() stays false.
std::unique_ptr<Action> repeatForever(std::unique_ptr<Action> action) {
    return std::make_unique<RepeatForever>(std::move(action));
}

}  // namespace engine
