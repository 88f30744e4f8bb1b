#include "server/keepers.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstdio>
#include <ctime>

#include "server/score_store.h"

namespace scores {

namespace {

std::string hex(const unsigned char* bytes, std::size_t n) {
    std::string out;
    char pair[3];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        out += pair;
    }
    return out;
}

std::string text(const SqlRow& row, std::size_t i) {
    return i < row.size() && row[i] ? *row[i] : std::string();
}

long long number(const SqlRow& row, std::size_t i) {
    const std::string t = text(row, i);
    return t.empty() ? 0 : std::stoll(t);
}

constexpr const char* kGameColumns =
    "SELECT id, name, mode, score, frames, state, created_at, sender, device FROM scores ";

KeptGame keptGame(const SqlRow& row) {
    KeptGame g;
    g.id = number(row, 0);
    g.name = text(row, 1);
    g.mode = static_cast<int>(number(row, 2));
    g.score = static_cast<int>(number(row, 3));
    g.frames = static_cast<long>(number(row, 4));
    g.state = text(row, 5);
    g.when = number(row, 6);
    g.sender = text(row, 7);
    g.device = text(row, 8);
    return g;
}

long long now() {
    return static_cast<long long>(std::time(nullptr));
}

}  // namespace

std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw StoreError("SHA-256 failed");
    }
    return hex(digest, length);
}

Keepers::Keepers(std::unique_ptr<SqlLink> link) : link_(std::move(link)) {
    secret_ = secret();
}

std::string Keepers::secret() {
    const std::string select = "SELECT value FROM secrets WHERE name = 'sender'";
    std::vector<SqlRow> rows = link_->run(select);
    if (rows.empty()) {
        // Made once, at random, in the database: every server sharing it hashes alike.
        unsigned char bytes[32];
        if (RAND_bytes(bytes, sizeof bytes) != 1) throw StoreError("no random bytes for a secret");
        link_->run("INSERT INTO secrets (name, value) VALUES ('sender', ?1) ON CONFLICT DO NOTHING",
                   {hex(bytes, sizeof bytes)});
        rows = link_->run(select);
    }
    if (rows.empty() || text(rows[0], 0).empty())
        throw StoreError("the server's secret is missing");
    return text(rows[0], 0);
}

std::optional<std::string> Keepers::owner(const std::string& name) {
    const auto rows = link_->run("SELECT device FROM names WHERE name = ?1", {name});
    if (rows.empty()) return std::nullopt;
    return text(rows[0], 0);
}

bool Keepers::claim(const std::string& name, const std::string& device) {
    link_->run(
        "INSERT INTO names (name, device, created_at) VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING",
        {name, device, now()});
    return owner(name) == device;
}

bool Keepers::banned(const std::string& device, const std::string& name) {
    const auto rows = link_->run(
        "SELECT COUNT(*) FROM bans WHERE (kind = 'device' AND value = ?1) OR "
        "(kind = 'name' AND value = ?2)",
        {device, name});
    return !rows.empty() && number(rows[0], 0) > 0;
}

void Keepers::ban(const std::string& kind, const std::string& value) {
    link_->run(
        "INSERT INTO bans (kind, value, created_at) VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING",
        {kind, value, now()});
}

std::string Keepers::sender(const std::string& address) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()),
             reinterpret_cast<const unsigned char*>(address.data()), address.size(), mac,
             &length) == nullptr) {
        throw StoreError("HMAC-SHA256 failed");
    }
    return hex(mac, length);
}

void Keepers::trace(long long id, const std::string& sender, const std::string& device) {
    link_->run("UPDATE scores SET sender = ?1, device = ?2 WHERE id = ?3",
               {sender, device.empty() ? std::string() : device, id});
}

std::optional<KeptGame> Keepers::game(long long id) {
    const auto rows = link_->run(std::string(kGameColumns) + "WHERE id = ?1", {id});
    if (rows.empty()) return std::nullopt;
    return keptGame(rows[0]);
}

std::vector<KeptGame> Keepers::games(const std::string& state, int limit) {
    std::vector<KeptGame> out;
    for (const SqlRow& row :
         link_->run(std::string(kGameColumns) + "WHERE state = ?1 ORDER BY id ASC LIMIT ?2",
                    {state, static_cast<long long>(limit)})) {
        out.push_back(keptGame(row));
    }
    return out;
}

bool Keepers::setState(long long id, const std::string& state) {
    link_->run("UPDATE scores SET state = ?1 WHERE id = ?2", {state, id});
    const auto kept = game(id);
    return kept && kept->state == state;
}

long long Keepers::hideAll(const std::string& kind, const std::string& value) {
    const std::string column = kind == "device" ? "device" : "name";
    const auto rows = link_->run("UPDATE scores SET state = 'hidden' WHERE " + column +
                                     " = ?1 AND state <> 'hidden' RETURNING id",
                                 {value});
    return static_cast<long long>(rows.size());
}

long long Keepers::purge(long long before) {
    const auto rows = link_->run(
        "UPDATE scores SET sender = NULL, device = NULL WHERE created_at < ?1 AND "
        "(sender IS NOT NULL OR device IS NOT NULL) RETURNING id",
        {before});
    return static_cast<long long>(rows.size());
}

long Keepers::rank(int mode, int score, long long id, long long since) {
    const auto rows = link_->run(
        "SELECT 1 + COUNT(*) FROM scores WHERE mode = ?1 AND state = 'ranked' AND "
        "created_at >= ?4 AND (score > ?2 OR (score = ?2 AND id < ?3))",
        {static_cast<long long>(mode), static_cast<long long>(score), id, since});
    return rows.empty() ? 0 : static_cast<long>(number(rows[0], 0));
}

std::unique_ptr<Keepers> openKeepers(const std::string& url) {
    return std::make_unique<Keepers>(openSqlLink(url));
}

}  // namespace scores
