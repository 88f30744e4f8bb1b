// The score server's whole program: parse the command line, open the database, start the
// verification pool and serve until SIGINT or SIGTERM. The binary passes the game's verifier;
// tests may pass another one.
//
// On start it prints "tiltorbit-scores: listening on http://HOST:PORT (DATABASE)" on standard
// output (the port is the real one, also when 0 was asked); the log, one line per request, goes
// to standard error. Exit codes: 0 after a signal, 1 when the database or the address cannot be
// had, 2 for a bad command line.
#pragma once

#include "server/verdict.h"

namespace scores {

int runScores(int argc, char** argv, const Verifier& verifier);

}  // namespace scores
