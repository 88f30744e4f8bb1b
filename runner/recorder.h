// Records a run's inputs as a replay: the input script of every event exactly as it reached the
// engine, frame by frame, under a header that says how to start the same way (docs/runner.md).
//
// Invariants:
// - Events are written in the order the engine dispatched them; a touch that begins and ends at
//   one place in one frame is one "tap" line, which the script turns back into the same two
//   events. Positions are written with the fewest digits that read back as the same float.
// - text(frames) is a whole replay at any moment: the header, the events of the frames before
//   `frames`, and "#replay frames N" last. Recording keeps everything in memory (a ten-minute
//   game is a few tens of KB); the replay of one game is recorded by a recorder of its own,
//   made as the game starts, with frames counted from that start.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "runner/script.h"

namespace runner {

// What a replay needs to start the same way.
struct RecordDef {
    // The version of the game's rules (the game's kRulesVersion).
    long rules = 0;
    // The random source's seed.
    std::uint32_t seed = 1;
    // The screen at launch in pixels, and the visible area it gave in design units.
    engine::Size pixels;
    engine::Size size;
    // The saved records at launch (or at the start of the one game recorded).
    std::map<std::string, int> store;
    // For the replay of one game: the game state at its start as one JSON object
    // ("#replay start"); empty for the recording of a whole run.
    std::string start;
    // For a game played on a free life: the lost game it continues ("#replay continues").
    std::optional<ReplayHeader::Continues> continues;
    // The score server's ticket the game plays under ("#replay ticket"); empty: none.
    std::string ticket;
    // The day of the daily challenge the game plays ("#replay daily", after the seed); empty:
    // none.
    std::string daily;
};

class Recorder {
public:
    explicit Recorder(const RecordDef& def);

    // Adds the events of frame `frame` (frames come in increasing order), from the one at
    // `from` on.
    void add(int frame, const std::vector<engine::InputEvent>& events, std::size_t from = 0);
    // The replay of the frames before `frames`.
    std::string text(long frames) const;

private:
    std::string header_;
    std::string events_;
    // Where each frame's lines start in events_, to cut the text at any frame.
    std::vector<std::pair<int, std::size_t>> frameStarts_;
};

// The header's lines alone (each "#replay ..." and a newline), for tests and tools.
std::string replayHeader(const RecordDef& def);

// `v` with the fewest significant digits that read back (strtod, then to float) as `v`.
std::string shortFloat(float v);

}  // namespace runner
