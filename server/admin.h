// `tiltorbit-scores admin --db DB COMMAND`: the keepers' tool (docs/scores.md "Keeping the list
// clean").
//
//   held                 the games waiting for review, oldest first
//   show ID              one game: name, mode, score, frames, state, when, its replay's summary
//   view ID [--out FILE] writes the game's replay to FILE (default game-ID.replay in the current
//                        folder, never replacing a file there) and prints the command that
//                        watches it in the game's viewer
//   approve ID           puts a held (or hidden) game on the lists
//   hide ID              takes a game off the lists; its replay stays refused
//   ban-device ID        refuses the device that sent game ID, and hides its games
//   ban-name NAME        refuses the name (normalised as the server does), and hides its games
//   purge DAYS           forgets senders and devices of games older than DAYS days
//
// Invariants: the database is opened as the server opens it (its tables made or upgraded);
// every change is one statement, so servers running on the same database see it at once.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace scores {

// Runs the command: `args` are those after "admin". Says what it did on `out`, errors on
// `err`. Returns 0 when done, 1 when the database failed or the game is not there, 2 for a bad
// command line.
int runAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The usage lines of the command.
std::string adminUsage();

}  // namespace scores
