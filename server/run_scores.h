// The score server's whole program: parse the command line, open the database, start the
// verification pool and serve until SIGINT or SIGTERM. The binary makes the game's verifier;
// tests may make another one.
//
// On start it prints "tiltorbit-scores: listening on http://HOST:PORT (DATABASE)" on standard
// output (the port is the real one, also when 0 was asked); the log, one line per request, goes
// to standard error. Exit codes: 0 after a signal, 1 when the database or the address cannot be
// had, 2 for a bad command line.
#pragma once

#include <functional>

#include "server/options.h"
#include "server/verdict.h"

namespace scores {

// Makes the verifier for the parsed command line (e.g. from its --assets).
using MakeVerifier = std::function<Verifier(const Options&)>;

int runScores(int argc, char** argv, const MakeVerifier& makeVerifier);

}  // namespace scores
