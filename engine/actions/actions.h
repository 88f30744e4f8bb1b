// Actions change a node over game time. Interval actions advance linearly and complete in the
// frame in which their elapsed time reaches their duration, counted in whole frames from their
// first step (0.085 s takes 6 steps; a tap's turn steps first in the tap's frame, so it is over
// for a tap 6 frames later; see ActionManager). A call-back at the end of a sequence
// runs in that frame. A rotate-by sets its node's angle from the angle the node had when the
// rotate-by started, each step; so a newer rotate-by on the same node overrides an older one
// that is still running (actions step in the order they were started).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/types.h"

namespace engine {

class Node;

class Action {
public:
    virtual ~Action() = default;
    // Called once when the action starts on `target`.
    virtual void start(Node* target);
    // Advances by one frame; the action completes once done() is true.
    virtual void step() = 0;
    virtual bool done() const = 0;
    // A fresh copy, not started (for repeat and sequences).
    virtual std::unique_ptr<Action> clone() const = 0;
    // Whether the action takes no game time (a call-back); a sequence runs it in the same frame
    // as the action before it. Default false.
    virtual bool isInstant() const { return false; }
    Node* target() const { return target_; }

protected:
    Node* target_ = nullptr;
};

// An action with a duration, advancing t from 0 to 1 over whole frames.
class IntervalAction : public Action {
public:
    explicit IntervalAction(float seconds);
    void start(Node* target) override;
    void step() override;
    bool done() const override;
    float duration() const { return duration_; }

protected:
    // Applies progress t in [0, 1].
    virtual void update(float t) = 0;

private:
    float duration_;
    int frames_;
    int elapsed_ = 0;
};

// Turns by `degrees` (positive clockwise) over `seconds`.
std::unique_ptr<Action> rotateBy(float seconds, float degrees);
// Moves the node's position to `target` over `seconds`.
std::unique_ptr<Action> moveTo(float seconds, Vec2 target);
// Scales the node uniformly to `scale` over `seconds`.
std::unique_ptr<Action> scaleTo(float seconds, float scale);
// Runs `fn` once, when reached.
std::unique_ptr<Action> callFunc(std::function<void()> fn);
// Runs the actions one after the other; an instant action that follows an interval action runs
// in the same frame in which the interval action completes.
std::unique_ptr<Action> sequence(std::vector<std::unique_ptr<Action>> actions);
// Runs `action` again and again; never done.
std::unique_ptr<Action> repeatForever(std::unique_ptr<Action> action);

// Builds a sequence from a list: sequence(a, b, c).
template <class... A>
std::unique_ptr<Action> sequenceOf(A... actions) {
    std::vector<std::unique_ptr<Action>> list;
    (list.push_back(std::move(actions)), ...);
    return sequence(std::move(list));
}

}  // namespace engine
