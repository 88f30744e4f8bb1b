// Where the verified scores are kept: one table of games, the same in SQLite and PostgreSQL.
//
// Invariants: a game is stored once. Its replay's key (replayKey(), a digest of the replay's
// text) is unique in the table, so a second submission of the same replay, from any server
// sharing the database, finds the first one instead of counting twice. Ids and times come from
// the database. add() returns only after the row is committed, so a game that was answered as
// stored survives a crash or a restart of the server. Ranks follow one order: higher score
// first, then the earlier game (smaller id) first; so ranks are unique and the top list and
// add() agree. A daily game (NewScore::daily) is its device's ranked attempt of that day and mode
// when it is the first daily game of them stored (decided inside add()'s transaction, so two
// servers on one database never make two), else practice; the daily list holds only ranked
// attempts that are themselves ranked. Every call is safe from several threads at once. Queries are
// parameterised; no text from a client is ever part of SQL.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/tickets.h"

namespace scores {

// A stored game's standing: "ranked" (in the top lists), "held" (waiting for review: its
// figures, server/figures.h, are no person's) or "unranked" (played under no ticket where the
// server asks for one). Only ranked games are listed or counted in a rank.
constexpr const char* kRanked = "ranked";
constexpr const char* kHeld = "held";
constexpr const char* kUnranked = "unranked";

// A daily game's attempt: the first of its device, day and mode ("ranked": on the day's list if
// its state is ranked) or any later one ("practice": never listed).
constexpr const char* kRankedAttempt = "ranked";
constexpr const char* kPractice = "practice";

// A verified game to keep.
struct NewScore {
    // Normalised player name (normaliseName()).
    std::string name;
    int mode = 0;
    int score = 0;
    // Frames the replay ran.
    long frames = 0;
    // The replay's text as received.
    std::string replay;
    // kRanked, kHeld or kUnranked (default ranked).
    std::string state = kRanked;
    // The figures of its inputs (figuresJson()); empty: none.
    std::string figures;
    // The hash of the device's key (keepers.h, sha256Hex()); empty: none sent.
    std::string device;
    // The day of the daily challenge it played ("YYYY-MM-DD"); empty: no daily game. A daily
    // game without a device, or unranked, is practice.
    std::string daily;
};

// What add() did.
struct Added {
    long long id = 0;
    int score = 0;
    // 1 for the best game of the mode.
    long rank = 0;
    // True when the same replay was already stored: id, score and rank are the stored game's.
    bool duplicate = false;
    // The stored game's state (kRanked ...); rank is 0 unless it is ranked.
    std::string state = kRanked;
    // A daily game's day, its attempt (kRankedAttempt or kPractice) and its rank on the day's
    // list (0 unless a ranked attempt whose state is ranked); empty for other games.
    std::string daily;
    std::string dailyAttempt;
    long dailyRank = 0;
};

// One line of a top list.
struct TopRow {
    long rank = 0;
    std::string name;
    int score = 0;
    long long id = 0;
    // When the game was stored, seconds since 1970-01-01 UTC.
    long long when = 0;
};

// A stored game's replay and what it scored.
struct StoredReplay {
    long long id = 0;
    std::string name;
    int mode = 0;
    int score = 0;
    std::string replay;
};

// A database that cannot be reached or refused a statement; the message is one line.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScoreStore {
public:
    virtual ~ScoreStore() = default;

    // Stores `game` (or finds the same replay stored before). Throws StoreError.
    virtual Added add(const NewScore& game) = 0;
    // The stored game with the same replay key as `replayText` (duplicate set), if any. Throws
    // StoreError.
    virtual std::optional<Added> find(const std::string& replayText) = 0;
    // The best `limit` ranked games of `mode` stored from `since` (seconds since 1970 UTC; 0:
    // all), best first. Throws StoreError.
    virtual std::vector<TopRow> top(int mode, int limit, long long since) = 0;
    std::vector<TopRow> top(int mode, int limit) { return top(mode, limit, 0); }
    // The best `limit` ranked attempts of the day `date` ("YYYY-MM-DD") in `mode` whose state is
    // ranked, best first. Throws StoreError.
    virtual std::vector<TopRow> daily(const std::string& date, int mode, int limit) = 0;
    // The stored game `id`; nothing when there is none. Throws StoreError.
    virtual std::optional<StoredReplay> replay(long long id) = 0;
    // Keeps a ticket given now: the SHA-256 of its token, its seed, when it was given (ms since
    // 1970 UTC) and, for a daily ticket, its day (empty: an ordinary game's); drops tickets given
    // more than two days before. Throws StoreError.
    virtual void addTicket(const std::string& hash, std::uint32_t seed, long long issuedMs,
                           const std::string& daily) = 0;
    void addTicket(const std::string& hash, std::uint32_t seed, long long issuedMs) {
        addTicket(hash, seed, issuedMs, "");
    }
    // Takes the ticket of `hash` for a game arriving at `nowMs`: marks it used, in one statement,
    // unless it was used already, and answers what it held. Throws StoreError.
    virtual TakenTicket takeTicket(const std::string& hash, long long nowMs) = 0;
    // Whether the database answers now (never throws).
    virtual bool healthy() = 0;
    // "sqlite" or "postgresql".
    virtual const char* kind() const = 0;
    // Connections made again after one was lost, from the start (0 for a database that keeps
    // none, as SQLite's file).
    virtual long long reconnects() const { return 0; }
};

// The unique key of a replay: the SHA-256 (hex) of the game it describes in one canonical form
// (replay/canonical.h), so a copy that differs only in how it is written is the same game.
// A text that is not a replay is keyed by its lines: comments cut off, runs of blanks made one.
std::string replayKey(const std::string& replayText);

struct StoreDef {
    // PostgreSQL: connections kept open (each serves one call at a time).
    int connections = 4;
};

// Opens (and creates the table in, when missing) the database named by `url`:
// "sqlite:FILE" or "postgresql://..." / "postgres://..." (libpq's URI form). Throws StoreError
// naming what to fix.
std::unique_ptr<ScoreStore> openStore(const std::string& url, const StoreDef& def = {});

}  // namespace scores
