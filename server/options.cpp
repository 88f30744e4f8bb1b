#include "server/options.h"

#include <cstdlib>

#include "server/client_address.h"

namespace scores {

namespace {

// Takes plain digits, so a sign or a space fails. The limit of nine digits keeps v within
// 999999999, which fits a 32-bit int. out changes on success alone.
bool parseInt(const std::string& text, int min, int max, int& out) {
    if (text.empty() || text.size() > 9) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < min || v > max) return false;
    out = v;
    return true;
}

bool parseListen(const std::string& text, Options& out) {
    // The last colon splits host from port, as an IPv6 host has colons of its own: [::1]:8080
    // gives host ::1, with the brackets taken off, and port 8080.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    int port = 0;
    if (!parseInt(text.substr(colon + 1), 0, 65535, port)) return false;
    out.host = host;
    out.port = port;
    return true;
}

}  // namespace

bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool hasValue = false;
        const std::size_t eq = flag.find('=');
        if (flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            hasValue = true;
        }
        if (flag == "--help" || flag == "-h") {
            out.help = true;
            continue;
        }
        const bool known = flag == "--listen" || flag == "--db" || flag == "--site" ||
                           flag == "--workers" || flag == "--queue" || flag == "--rate" ||
                           flag == "--connections" || flag == "--assets" || flag == "--threads" ||
                           flag == "--per-client" || flag == "--trust-proxy" || flag == "--tickets";
        if (!known) {
            error = "unknown argument '" + args[i] + "'";
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = flag + " needs a value";
                return false;
            }
            value = args[++i];
        }
        bool ok = true;
        if (flag == "--listen") {
            ok = parseListen(value, out);
        } else if (flag == "--db") {
            ok = !value.empty();
            out.db = value;
        } else if (flag == "--site") {
            ok = !value.empty();
            out.site = value;
        } else if (flag == "--workers") {
            ok = parseInt(value, 0, 1024, out.workers);
        } else if (flag == "--queue") {
            ok = parseInt(value, 1, 100000, out.queue);
        } else if (flag == "--rate") {
            ok = parseInt(value, 0, 1000000, out.rate);
        } else if (flag == "--assets") {
            ok = !value.empty();
            out.assets = value;
        } else if (flag == "--tickets") {
            ok = value == "required" || value == "optional";
            out.requireTickets = value == "required";
        } else if (flag == "--connections") {
            ok = parseInt(value, 1, 1000, out.connections);
        } else if (flag == "--threads") {
            ok = parseInt(value, 2, 10000, out.threads);
        } else if (flag == "--per-client") {
            ok = parseInt(value, 1, 100000, out.perClient);
        } else if (flag == "--trust-proxy") {
            std::size_t from = 0;
            while (ok && from <= value.size()) {
                const std::size_t comma = value.find(',', from);
                const std::string one = value.substr(from, comma - from);
                ok = parseNetwork(one).has_value();
                if (ok) out.trustProxy.push_back(one);
                from = comma == std::string::npos ? value.size() + 1 : comma + 1;
            }
        }
        if (!ok) {
            error = "bad value '" + value + "' for " + flag;
            return false;
        }
    }
    return true;
}

std::string usage() {
    return "usage: tiltorbit-scores [--listen HOST:PORT] [--db sqlite:FILE|postgresql://...]\n"
           "                        [--site DIR] [--workers N] [--queue N] [--rate N]\n"
           "                        [--connections N] [--assets DIR] [--threads N]\n"
           "                        [--per-client N] [--trust-proxy CIDR[,CIDR...]]\n"
           "                        [--tickets required|optional]\n"
           "       tiltorbit-scores backup [--db sqlite:FILE] DEST\n"
           "       tiltorbit-scores admin --db URL COMMAND\n"
           "  --listen HOST:PORT   address to serve (default 127.0.0.1:8080; port 0: a free one)\n"
           "  --db URL             sqlite:FILE, or postgresql://USER@HOST:PORT/DATABASE to share\n"
           "                       the scores between servers (default: sqlite: scores.sqlite in\n"
           "                       the game's data folder)\n"
           "  --site DIR           also serve this folder at / (the browser build)\n"
           "  --workers N          replays played at once (default: one per core)\n"
           "  --queue N            replays that may wait before submissions get 503 (default 64)\n"
           "  --rate N             submissions a minute per address; 0: no limit (default 30)\n"
           "  --connections N      PostgreSQL connections kept open (default 4)\n"
           "  --assets DIR         the game's assets for replaying (default: where the game finds\n"
           "                       them)\n"
           "  --threads N          connections served at once (default 128)\n"
           "  --per-client N       connections one client (IPv4 address, IPv6 /64) may hold\n"
           "                       at once; more get 503 (default 32)\n"
           "  --trust-proxy CIDR   the proxies in front (e.g. 127.0.0.1/32,::1): from them only,\n"
           "                       X-Forwarded-For or Forwarded names the client (repeatable)\n"
           "  --tickets WHICH      required: a game without a ticket is kept unranked; optional:\n"
           "                       it is ranked on its figures (default optional)\n"
           "  --help, -h           print this and exit\n"
           "  backup DEST          copy the SQLite database of --db to DEST, safely while\n"
           "                       servers use it (PostgreSQL: use pg_dump)\n"
           "  admin COMMAND        keep the lists clean: held, show ID, view ID [--out FILE],\n"
           "                       approve ID, hide ID, ban-device ID, ban-name NAME,\n"
           "                       purge DAYS\n";
}

}  // namespace scores
