// A score server's client for the desktop window (docs/scores.md, "The hosts"): sends the
// replays of lost games and fetches the best scores of each mode, on a worker thread of its own,
// so the frame loop never waits for the network.
//
// Invariants:
// - submit(), wantTop() and top() only touch memory under a lock: they never block on the
//   network. Everything that talks to the server runs on the worker.
// - A game goes once: a 201 or a 409 (stored already, or its name is another device's: the
//   player is told to choose another with --name) ends it; any other 4xx is dropped with one
//   line saying why (the server refuses it, and would again). What cannot go now (the server
//   unreachable, 429, 5xx) waits and is tried again later, by itself: after Retry-After, else
//   after a back-off that doubles from firstRetrySeconds up to retrySeconds with each failed
//   try in a row (a try that goes starts it again); games still waiting when the client goes
//   are written to its waiting file and sent by the next run.
// - status() says what the card says: whether a name is chosen, how many games wait, whether
//   the server could not be reached, and the rank the last game that went was given.
// - Games of no points are not sent (no one's best). Without a name nothing is sent (one line).
// - After each game stored, the list of its mode is fetched again, so the card shows it.
// - fetchReplay() fetches one stored game at a time (a newer ask replaces one not begun): its
//   text is written beside the file and renamed over it, so the file is always whole; then
//   takeReplay() answers the file once, or takeReplayFailure() one line saying why it failed.
// - The daily list wanted (wantDaily(): GET /api/daily) is fetched once, and again after a daily
//   game of its day and mode went; daily() adds the place the server gave this run's game of it.
// - One ticket for the next game (POST /api/tickets) is kept at hand: asked for as the client
//   starts and again each time one is taken, so a game never waits for it. A server without
//   tickets (404) is not asked again; one that cannot be reached is asked again after
//   retrySeconds. A ticket older than kTicketKeepHours is dropped, not handed out.
// - The destructor lets a request in flight finish (within the time-outs), then writes what
//   waits and joins the worker.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "platform/global_top.h"

namespace platform {

// How to create a score client.
struct ScoreClientDef {
    // The server: "http://HOST:PORT" or "https://HOST[:PORT]", no path. Required.
    std::string server;
    // The name games go under; empty: none are sent.
    std::string name;
    // The device's key (device_key.h), sent with each game so the name stays this device's;
    // empty: none (a name another device owns is then refused).
    std::string device;
    // A JSON file keeping the games not sent yet across runs; empty (the default): memory only.
    std::string waitingFile;
    // Receives each line for the player ("scores: ..."), from the worker thread. Null: standard
    // error, "tiltorbit: " first.
    std::function<void(const std::string& line)> say;
    // Checks a stored game fetched to watch before it is saved: answers why it may not be
    // watched (one line; the player is told), or "" when it may. Called on the worker thread.
    // Null (the default): every answer is saved.
    std::function<std::string(const std::string& replay)> checkReplay;
    // The most bytes a fetched game may have; a longer answer is dropped as it comes. Default
    // 256 KiB, the most a replay holds.
    std::size_t maxReplayBytes = 256 * 1024;
    // Whether to keep a ticket at hand for the next game (a window, which plays in real time);
    // default on. A headless run plays faster than real time: its games go without tickets.
    bool tickets = true;
    // Whether the run plays the daily challenge: its tickets are then daily tickets (the
    // server's day and its seed), and a server that gives none is not asked again. Default off.
    bool daily = false;
    // Seconds to connect, and to read or write once connected; default 5.
    int timeoutSeconds = 5;
    // Seconds before a game that could not go is tried again when the server named no
    // Retry-After: firstRetrySeconds after the first failed try, twice that after the next, and
    // so on up to retrySeconds; defaults 2 and 30.
    int firstRetrySeconds = 2;
    int retrySeconds = 30;
};

// A score server's ticket for one game: its token and the seed the game plays from.
struct ServerTicket {
    std::string token;
    std::uint32_t seed = 0;
    // A daily ticket's day ("YYYY-MM-DD", the server's); empty: an ordinary game's ticket.
    std::string daily;
};

// Hours a ticket is kept at hand before it is dropped (the server's last a day).
constexpr int kTicketKeepHours = 20;

class ScoreClient {
public:
    explicit ScoreClient(ScoreClientDef def);
    ~ScoreClient();
    ScoreClient(const ScoreClient&) = delete;
    ScoreClient& operator=(const ScoreClient&) = delete;

    // A lost game's replay (ending in "#replay game MODE SCORE"); it goes as soon as it can.
    void submit(const std::string& replay);
    // The mode being played: top() answers its list; fetched unless it has arrived already.
    void wantTop(int mode);
    // The list of the mode last wanted, when it has arrived.
    std::optional<GlobalTop> top() const;
    // The daily challenge's list of `date` ("YYYY-MM-DD"; another form is ignored) in `mode`:
    // daily() answers it; fetched unless it has arrived already, and again after each daily game
    // of that day and mode that went.
    void wantDaily(int mode, const std::string& date);
    // The daily list last wanted, when it has arrived (with this device's attempt, if one went).
    std::optional<DailyTop> daily() const;
    // Fetches the stored game `id` (GET /api/replays/ID) into the file `path`.
    void fetchReplay(long long id, const std::string& path);
    // The file of a game fetched since the last call; empty when none has arrived.
    std::string takeReplay();
    // Why the last fetch failed (one line), once; empty when none failed since the last call.
    std::string takeReplayFailure();
    // The ticket at hand for the next game, once (another is asked for at once); nothing when
    // none has come. Never blocks.
    std::optional<ServerTicket> takeTicket();
    // Games waiting to go (for tests).
    std::size_t waiting() const;
    // What became of the games (platform/global_top.h); never blocks on the network.
    ScoreStatus status() const;
    // Blocks until nothing is waiting or in flight, or `limit` passed; true when idle (tests).
    bool waitIdle(std::chrono::milliseconds limit) const;

private:
    struct Game {
        std::string name;
        int mode = 0;
        long long score = 0;
        std::string replay;
    };
    void work();
    // One attempt at the first waiting game; false when it must wait (the lock is not held).
    // `rank` gets the place the server gave it, when it answered one.
    // Where a game that went was placed: its ranks (0: none) or held for review.
    struct Placed {
        long long rank = 0;
        long long day = 0;
        long long week = 0;
        bool held = false;
        // A daily game's day, attempt and place on the day's list ("daily" of the answer);
        // empty date: no daily game.
        std::string dailyDate;
        std::string dailyAttempt;
        long long dailyRank = 0;
    };
    bool send(const Game& game, int& retryAfter, Placed& placed);
    void fetchTop(int mode);
    void fetchDaily(int mode, const std::string& date);
    // Asks for a ticket; false when the server could not give one now.
    void fetchTicket();
    // Fetches the game and writes its file; answers the failure's line, empty when it went well.
    std::string fetchReplayNow(long long id, const std::string& path) const;
    void loadWaiting();
    void saveWaiting() const;
    void say(const std::string& line) const;

    ScoreClientDef def_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<Game> games_;
    std::set<int> topsDue_;
    std::map<int, GlobalTop> tops_;
    // The daily list wanted (mode, date), whether it is due, and the one that arrived.
    std::optional<std::pair<int, std::string>> dailyWanted_;
    bool dailyDue_ = false;
    std::optional<DailyTop> daily_;
    // This run's daily games as the server placed them, by (date, mode): attempt and place.
    std::map<std::pair<std::string, int>, std::pair<std::string, long long>> dailyPlaced_;
    int mode_ = 0;
    std::optional<std::pair<long long, std::string>> replayDue_;  // id, file
    std::string replayReady_;
    std::string replayFailure_;
    std::optional<ServerTicket> ticket_;
    std::chrono::steady_clock::time_point ticketAt_{};     // when ticket_ came
    std::chrono::steady_clock::time_point ticketRetry_{};  // no ask before this
    bool ticketsServed_ = true;                            // false once the server said 404
    bool busy_ = false;
    bool stopping_ = false;
    bool namelessSaid_ = false;
    bool unreachable_ = false;
    long long lastRank_ = 0;
    Placed lastPlaced_;
    int failures_ = 0;  // failed tries in a row, for the back-off
    std::chrono::steady_clock::time_point retryAt_{};
    std::thread worker_;
};

// The mode and score a lost game's replay ends with ("#replay game MODE SCORE"); false when it
// has no such line.
bool lostGameOf(const std::string& replay, int& mode, long long& score);

}  // namespace platform
