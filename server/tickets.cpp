#include "server/tickets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "game/daily.h"
#include "server/score_store.h"

namespace scores {

namespace {

std::string hex(const unsigned char* bytes, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace

Ticket makeTicket(long long now) {
    unsigned char bytes[16 + 4];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        throw std::runtime_error("the random source failed; no ticket can be given");
    }
    Ticket t;
    t.token = hex(bytes, 16);
    t.seed = static_cast<std::uint32_t>(bytes[16]) << 24 |
             static_cast<std::uint32_t>(bytes[17]) << 16 |
             static_cast<std::uint32_t>(bytes[18]) << 8 | bytes[19];
    t.issuedMs = now;
    return t;
}

Ticket makeDailyTicket(long long now) {
    Ticket t = makeTicket(now);
    t.daily = game::utcDate(now / 1000);
    t.seed = game::dailySeed(t.daily);
    return t;
}

std::string ticketHash(const std::string& token) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(token.data(), token.size(), digest, &n, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return hex(digest, n);
}

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string checkTicket(ScoreStore& store, const std::string& token, std::uint32_t seed,
                        long frames, const std::string& daily, long long arrivedMs) {
    const TakenTicket t = store.takeTicket(ticketHash(token), arrivedMs);
    if (!t.known) return "the ticket is not one this server gave (or it expired long ago)";
    if (t.used) return "the ticket was used by another game already; each game needs its own";
    if (arrivedMs - t.issuedMs > kTicketLifeMs)
        return "the ticket expired (a day after it was given)";
    if (t.daily != daily) {
        if (t.daily.empty()) {
            return "a daily game needs a daily ticket of its day (" + daily +
                   "); this ticket is an ordinary game's";
        }
        if (daily.empty()) return "a daily ticket (" + t.daily + ") is for that day's daily game";
        return "the ticket is the daily ticket of " + t.daily + ", not of " + daily;
    }
    if (t.seed != seed) return "the game was not played from its ticket's seed";
    const long long playMs = static_cast<long long>(frames) * 1000 / 60;
    const long long tookMs = arrivedMs - t.issuedMs;
    if (playMs > tookMs) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "sent sooner than it could be played: %.1f s of play arrived %.1f s after "
                      "its ticket",
                      static_cast<double>(playMs) / 1000, static_cast<double>(tookMs) / 1000);
        return line;
    }
    return "";
}

}  // namespace scores
