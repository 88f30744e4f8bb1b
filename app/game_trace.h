// Writes a run's typed game events into its engine's trace, one "game" event each:
// {"frame":N,"event":"game","kind":"started","mode":M,"score":S,"free_life":B}
// {"frame":N,"event":"game","kind":"point","mode":M,"score":S}
// {"frame":N,"event":"game","kind":"lost","mode":M,"score":S,"new_best":B}
// {"frame":N,"event":"game","kind":"free_life","mode":M,"score":S}
// Nothing is built while the trace takes no "game" event.
#pragma once

#include "engine/services/trace.h"
#include "game/game.h"

namespace app {

// Traces every event of `game` from now on into `trace` (neither owned; `game` holds the
// listener, so the trace must outlive the events it is handed).
void traceGameEvents(game::Game& game, engine::Trace& trace);

}  // namespace app
