// The score server's tickets: each game it ranks was played from a seed it chose, under a ticket
// it gave shortly before (docs/scores.md, "Tickets").
//
// A ticket is 128 random bits from OpenSSL's RAND_bytes, written as 32 lowercase hex digits; the
// database keeps only its SHA-256, with the seed and the moment it was given, so a copy of the
// database gives no ticket that could still be used. A ticket is used once: the first game that
// shows it takes it, in one statement, on any server sharing the database.
//
// Invariants: checkTicket() refuses a game whose ticket this database never gave (forged, or
// another server's), was used already, expired, names another seed than the game played, or
// arrived sooner after the ticket than its frames take at 60 a second; and a daily game whose
// ticket is not the daily ticket of its day, or an ordinary game under a daily ticket.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace scores {

class ScoreStore;

// How long a ticket may wait for its game, ms (a day).
constexpr long long kTicketLifeMs = 24LL * 60 * 60 * 1000;

// A new ticket and its seed.
struct Ticket {
    std::string token;  // what the client is given (runner::kTicketChars hex digits)
    std::uint32_t seed = 0;
    long long issuedMs = 0;  // ms since 1970 UTC, the server's clock
    std::string daily;       // a daily ticket's day; empty: an ordinary game's
};

// A ticket as the database holds it, when a game takes it.
struct TakenTicket {
    // The database holds the ticket.
    bool known = false;
    // It was taken before this game.
    bool used = false;
    std::uint32_t seed = 0;
    long long issuedMs = 0;
    // A daily ticket's day ("YYYY-MM-DD"); empty: an ordinary game's ticket.
    std::string daily;
};

// 128 random bits and a random seed from OpenSSL; throws std::runtime_error when the random
// source fails.
Ticket makeTicket(long long nowMs);

// A daily ticket: 128 random bits from OpenSSL, the seed of the server's UTC day at `nowMs`
// (game/daily.h) and that day; throws std::runtime_error when the random source fails.
Ticket makeDailyTicket(long long nowMs);

// The SHA-256 (hex) of a ticket's token: what the database keeps.
std::string ticketHash(const std::string& token);

// The milliseconds since 1970 UTC of the server's clock.
long long nowMs();

// What a game under ticket `token` must satisfy to be ranked: the game played from `seed` for
// `frames` frames, the daily game of `daily` (empty: no daily game), and arrived at `arrivedMs`.
// Takes the ticket from `store` (once, for good) and
// answers why the game is refused, one line, or "" when the ticket is good for it. Throws
// StoreError.
std::string checkTicket(ScoreStore& store, const std::string& token, std::uint32_t seed,
                        long frames, const std::string& daily, long long arrivedMs);

}  // namespace scores
