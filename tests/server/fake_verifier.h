// A stand-in for the game's verifier, so the HTTP and database tests depend only on the server.
// Its "replays" are one line: "fake mode=M score=S frames=F [anything]" is accepted as a lost
// game of mode M with score S; any other text is refused with a reason naming it.
#pragma once

#include <string>

#include "server/verdict.h"

namespace scores_test {

scores::Verdict fakeVerify(const std::string& replayText);

// A fake replay (the tag makes it a different game with the same score).
std::string fakeReplay(int mode, int score, const std::string& tag);

// A POST /api/scores body of a fake replay, under the name "p TAG".
std::string fakeSubmission(int mode, int score, const std::string& tag);

}  // namespace scores_test
