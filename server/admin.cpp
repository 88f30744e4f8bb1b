#include "server/admin.h"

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

}  // namespace

std::string adminUsage() {
    return "  tiltorbit-scores admin --db sqlite:FILE|postgresql://... COMMAND\n"
           "      held | show ID | approve ID | hide ID | ban-device ID | ban-name NAME |\n"
           "      purge DAYS\n";
}

int runAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string db;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--db" && i + 1 < args.size()) {
            db = args[++i];
        } else if (args[i].rfind("--db=", 0) == 0) {
            db = args[i].substr(5);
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
    const bool takesId =
        command == "show" || command == "approve" || command == "hide" || command == "ban-device";
    long long id = 0;
    if (takesId && (rest.size() != 2 || !parseId(rest[1], id))) {
        return bad(command + " takes one game id");
    }
    if ((command == "ban-name" || command == "purge") && rest.size() != 2) {
        return bad(command + " takes one argument");
    }
    if (command == "held" && rest.size() != 1) return bad("held takes nothing more");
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
