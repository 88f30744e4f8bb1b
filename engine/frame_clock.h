// The engine's frame count and where a tick stands, which together say which frame something
// registered now belongs to. The engine owns one and moves it along; the tables (scheduler,
// actions, dispatch) and the nodes only read it.
#pragma once

namespace engine {

class FrameClock {
public:
    // Ticks run so far; also the frame stamped on trace events. 0 before the first tick.
    int frame() const { return frame_; }
    // Whether a tick is running now.
    bool inTick() const { return inTick_; }
    // Whether the tick is dispatching its input now (phase 1).
    bool dispatchingInput() const { return dispatchingInput_; }
    // While input is dispatched, the index of the event being dispatched in the tick's input
    // (as the input observer saw it); -1 before the first event and outside the input phase.
    int inputIndex() const { return inputIndex_; }
    // The frame that something registered now belongs to: the running tick's, or between ticks
    // (start-up included) the frame before the next tick, so it first runs in the next tick.
    int stampFrame() const { return inTick_ ? frame_ : frame_ - 1; }

private:
    friend class Engine;
    int frame_ = 0;
    bool inTick_ = false;
    bool dispatchingInput_ = false;
    int inputIndex_ = -1;
};

}  // namespace engine
