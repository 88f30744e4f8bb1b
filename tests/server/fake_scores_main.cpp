// tiltorbit-scores with the fake verifier (tests/server/fake_verifier.h): the same program, for
// the tests that run several server processes without recording real games.
#include "server/run_scores.h"
#include "tests/server/fake_verifier.h"

int main(int argc, char** argv) {
    return scores::runScores(argc, argv,
                             [](const scores::Options&) { return scores_test::fakeVerify; });
}
