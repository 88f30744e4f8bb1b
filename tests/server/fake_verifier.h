// A stand-in for the game's verifier, so the HTTP and database tests depend only on the server.
// Its "replays" are one line: "fake mode=M score=S frames=F [anything]" is accepted as a lost
// game of mode M with score S; any other text is refused with a reason naming it. Words after
// them may say more of the game: "seed=N" (its seed, default 0), "ticket=T" (its ticket),
// "daily=YYYY-MM-DD" (the day of the daily challenge it played),
// "points=F,F,..." (the frames of its points) and "taps=F,F,..." (of its presses, each at
// (100, 100) unless given as "F@X:Y").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/verdict.h"

namespace scores_test {

scores::Verdict fakeVerify(const std::string& replayText);

// A fake replay (the tag makes it a different game with the same score).
std::string fakeReplay(int mode, int score, const std::string& tag);

// A POST /api/scores body of a fake replay, under the name "p TAG".
std::string fakeSubmission(int mode, int score, const std::string& tag);

// A fake replay of a game played from `seed` under `ticket` for `frames` frames, its points and
// presses at these frames (`extra` ends the line: a tag, or more words).
std::string fakeTicketed(int mode, int score, long frames, std::uint32_t seed,
                         const std::string& ticket, const std::vector<long>& points,
                         const std::vector<long>& taps, const std::string& extra);

}  // namespace scores_test
