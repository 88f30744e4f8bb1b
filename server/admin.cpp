#include "server/admin.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "replay/canonical.h"
#include "server/keepers.h"
#include "server/names.h"
#include "server/score_store.h"

namespace scores {

namespace {

std::string when(long long seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

void line(std::ostream& out, const KeptGame& g) {
    out << g.id << "  " << g.state << "  mode " << g.mode << "  score " << g.score << "  "
        << when(g.when) << "  " << g.name << "\n";
}

bool parseId(const std::string& text, long long& id) {
    if (text.empty() || text.size() > 18) return false;
    id = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        id = id * 10 + (c - '0');
    }
    return true;
}

// `path` as a shell reads it back: as it is when it holds only plain characters, else in single
// quotes.
std::string shellWord(const std::string& path) {
    bool plain = !path.empty();
    for (const char c : path) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == '/';
        plain = plain && ok;
    }
    if (plain && path[0] != '-') return path;
    std::string out = "'";
    for (const char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Writes `text` to `path`: a new file only when `fresh` (a name the tool chose never replaces
// one), else created or replaced. Returns why not, "" when written.
std::string writeFile(const std::string& path, const std::string& text, bool fresh) {
    const int flags = O_WRONLY | O_CREAT | (fresh ? O_EXCL : O_TRUNC) | O_CLOEXEC;
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) return std::strerror(errno);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string why = std::strerror(errno);
            ::close(fd);
            return why;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 ? "" : std::strerror(errno);
}

}  // namespace

std::string adminUsage() {
    return "  tiltorbit-scores admin --db sqlite:FILE|postgresql://... COMMAND\n"
           "      held | show ID | view ID [--out FILE] | approve ID | hide ID |\n"
           "      ban-device ID | ban-name NAME | purge DAYS\n";
}

int runAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string db;
    std::string outFile;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--db" && i + 1 < args.size()) {
            db = args[++i];
        } else if (args[i].rfind("--db=", 0) == 0) {
            db = args[i].substr(5);
        } else if (args[i] == "--out" && i + 1 < args.size()) {
            outFile = args[++i];
        } else if (args[i].rfind("--out=", 0) == 0) {
            outFile = args[i].substr(6);
        } else {
            rest.push_back(args[i]);
        }
    }
    const auto bad = [&](const std::string& why) {
        err << "tiltorbit-scores admin: " << why << "\n" << adminUsage();
        return 2;
    };
    if (db.empty()) return bad("give the database with --db");
    if (rest.empty()) return bad("give a command");
    const std::string command = rest[0];
    const bool takesId = command == "show" || command == "view" || command == "approve" ||
                         command == "hide" || command == "ban-device";
    long long id = 0;
    if (takesId && (rest.size() != 2 || !parseId(rest[1], id))) {
        return bad(command + " takes one game id");
    }
    if ((command == "ban-name" || command == "purge") && rest.size() != 2) {
        return bad(command + " takes one argument");
    }
    if (command == "held" && rest.size() != 1) return bad("held takes nothing more");
    if (!outFile.empty() && command != "view") return bad("--out is for view");
    if (!takesId && command != "held" && command != "ban-name" && command != "purge") {
        return bad("unknown command \"" + command + "\"");
    }
    try {
        std::unique_ptr<ScoreStore> store = openStore(db);  // makes or upgrades the tables
        std::unique_ptr<Keepers> keepers = openKeepers(db);
        if (command == "held") {
            const std::vector<KeptGame> held = keepers->games("held", 1000);
            for (const KeptGame& g : held) line(out, g);
            out << held.size() << " games held\n";
            return 0;
        }
        if (command == "ban-name") {
            std::string why;
            const std::string name = normaliseName(rest[1], why);
            if (name.empty()) return bad(why);
            keepers->ban("name", name);
            out << "banned the name " << name << "; " << keepers->hideAll("name", name)
                << " games hidden\n";
            return 0;
        }
        if (command == "purge") {
            long long days = 0;
            if (!parseId(rest[1], days)) return bad("purge takes a whole number of days");
            const long long before = static_cast<long long>(std::time(nullptr)) - days * 86400;
            out << "forgot the senders of " << keepers->purge(before) << " games\n";
            return 0;
        }
        const std::optional<KeptGame> game = keepers->game(id);
        if (!game) {
            err << "tiltorbit-scores admin: no stored game has the id " << id << "\n";
            return 1;
        }
        if (command == "show") {
            line(out, *game);
            out << "frames: " << game->frames << "\n";
            out << "sender: " << (game->sender.empty() ? "forgotten" : game->sender) << "\n";
            out << "device: " << (game->device.empty() ? "none" : game->device) << "\n";
            if (const auto stored = store->replay(id))
                out << replay::replaySummary(stored->replay) << "\n";
            return 0;
        }
        if (command == "view") {
            const auto stored = store->replay(id);
            if (!stored) {
                err << "tiltorbit-scores admin: game " << id << " has no replay kept\n";
                return 1;
            }
            // The file's name is the keeper's, or one made of the id alone: nothing the stored
            // game holds names a path.
            const bool chosen = outFile.empty();
            const std::string file = chosen ? "game-" + std::to_string(id) + ".replay" : outFile;
            if (const std::string why = writeFile(file, stored->replay, chosen); !why.empty()) {
                err << "tiltorbit-scores admin: cannot write " << file << " (" << why << ")"
                    << (chosen ? "; give another file with --out FILE" : "") << "\n";
                return 1;
            }
            line(out, *game);
            out << "wrote its replay to " << file << "; watch it with:\n"
                << "tiltorbit --replay " << shellWord(file) << "\n";
            return 0;
        }
        if (command == "approve" || command == "hide") {
            keepers->setState(id, command == "approve" ? "ranked" : "hidden");
            out << (command == "approve" ? "approved " : "hid ") << id << "\n";
            return 0;
        }
        // ban-device
        if (game->device.empty()) {
            err << "tiltorbit-scores admin: game " << id
                << " has no device kept (none was sent, or it was purged); ban its name\n";
            return 1;
        }
        keepers->ban("device", game->device);
        out << "banned the device of game " << id << "; "
            << keepers->hideAll("device", game->device) << " games hidden\n";
        return 0;
    } catch (const StoreError& e) {
        err << "tiltorbit-scores admin: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace scores
