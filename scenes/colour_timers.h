// The second step of a ball's colour change, shared by the play scene and the demonstration. At
// a bounce the ball shows its new colour's texture at once; a one-shot timer of the host layer,
// named "setTag" followed by the new tag, gives the ball that tag 0.25 s later and opens the
// host's contact guard. The host's own timer members (setTag8.., setTag0..) call fire().
//
// Invariants:
// - One timer per colour, named after the tag it sets. Scheduling a name that is pending replaces
//   it (the engine's rule); the host's guard keeps at most one pending anyway.
// - A timer still pending when its host is covered never runs: the host stays paused.
#pragma once

#include <array>
#include <cstddef>

#include "engine/scene_graph/node.h"

// The delay between a ball's new texture and its new tag, seconds (15 frames).
constexpr float kColourTagDelaySeconds = 0.25f;

// The colour timers of a host layer: for the tags firstTag .. firstTag + N - 1, each timer's name
// and the host member it calls.
template <class Host, std::size_t N = 7>
struct ColourTimers {
    int firstTag;
    std::array<const char*, N> names;
    std::array<void (Host::*)(float), N> members;

    // Schedules the timer of `tag` once on `host`, kColourTagDelaySeconds from now.
    void schedule(Host& host, int tag) const {
        const std::size_t i = index(tag);
        const auto member = members[i];
        host.scheduleOnce(names[i], kColourTagDelaySeconds,
                          [&host, member](float dt) { (host.*member)(dt); });
    }
    // What the timer of `tag` does: it takes itself off `host`, `ball` takes the tag and `guard`
    // opens.
    void fire(Host& host, engine::Node& ball, int tag, bool& guard) const {
        host.unschedule(names[index(tag)]);
        ball.setTag(tag);
        guard = false;
    }

private:
    std::size_t index(int tag) const { return static_cast<std::size_t>(tag - firstTag); }
};
