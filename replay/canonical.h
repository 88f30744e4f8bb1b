// The duplicate key of a replay, from the game it describes rather than from its text.
//
// Invariants: two texts that the game reads as the same game give the same key. The text is
// parsed as the game parses it (runner::Script) and the key is the SHA-256 (hex) of one
// canonical serialisation of what was read: the header's values as numbers (so "030" and "30",
// "375.0" and "375", seed "011" and "11" are one), the events in frame order and, within a
// frame, in the order of their lines (the game handles them in that order), every field written
// out with its default (so "id=0" and nothing are one). Left out are what does not change the
// game played: comments (any "#replay" note that is not a header line), the "size" line (it
// follows from the pixels; a replay whose size disagrees is refused by the verifier), the
// "daily" line (it follows from the seed, which is the day's or the replay is refused: a copy
// with the line added or taken out is the same game, counted once) and the
// "store" line (the saved records at launch: a game reads its state from the "start" line and
// only writes records). A text that does not parse as a replay is keyed by its lines as read.
#pragma once

#include <string>

namespace replay {

// The canonical form of the game `replayText` describes (the score server's duplicate key
// hashes it); empty when `replayText` is not a script the game reads.
std::string canonicalReplay(const std::string& replayText);

// One line for a person reviewing a stored game: its events, touches and how fast they came
// ("replay: 40 events, 38 touches in 3600 frames (38 a minute), shortest gap 12 frames"), or why
// it does not parse.
std::string replaySummary(const std::string& replayText);

}  // namespace replay
