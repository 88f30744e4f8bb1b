#include "tests/server/scratch_postgres.h"

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pqxx/pqxx>
#include <sstream>
#include <stdexcept>

namespace scores_test {

namespace fs = std::filesystem;

namespace {

// Binding to port 0 makes the kernel pick an unused port, which getsockname reads back; 0 is
// returned when either call fails. The socket is closed before returning so that PostgreSQL can
// bind the port itself.
int freePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        port = ntohs(a.sin_port);
    }
    close(s);
    return port;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string ScratchPostgres::binDir() {
    std::error_code ec;
    std::string best;
    // With the error code overload a missing folder gives an empty loop, not an exception, so best
    // stays empty.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const fs::path bin = entry.path() / "bin";
        if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl") &&
            (best.empty() || bin.string() > best)) {
            best = bin.string();
        }
    }
    return best;
}

std::string ScratchPostgres::run(const std::string& command) const {
    // As root, run as the postgres user (which owns the folder).
    const std::string prefix = geteuid() == 0 ? "runuser -u postgres -- " : "";
    const std::string out = folder_ + "/command.log";
    const int rc = std::system((prefix + command + " >" + out + " 2>&1").c_str());
    if (rc != 0) {
        // Before the first start there is no server.log; readFile then gives an empty string and
        // the message holds just the command's output.
        throw std::runtime_error("'" + command + "' failed:\n" + readFile(out) +
                                 readFile(folder_ + "/server.log"));
    }
    return readFile(out);
}

// Loopback only, the socket in the scratch folder. fsync off: what the tests kill is the score
// servers, and a restart() of this one stops it the fast way, never the machine.
std::string ScratchPostgres::options() const {
    return "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) +
           " -c unix_socket_directories=" + folder_ + " -c fsync=off -c max_connections=100";
}

ScratchPostgres::ScratchPostgres() : bin_(binDir()) {
    if (bin_.empty()) throw std::runtime_error("PostgreSQL is not installed");
    char pattern[] = "/tmp/tilt-pg-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    if (geteuid() == 0) {
        const passwd* pg = getpwnam("postgres");
        if (pg == nullptr)
            throw std::runtime_error("running as root and there is no postgres user");
        // initdb runs as postgres in this case and must create data inside the folder, which
        // mkdtemp opened to its creator alone.
        if (chown(folder_.c_str(), pg->pw_uid, pg->pw_gid) != 0) {
            throw std::runtime_error("cannot hand " + folder_ + " to the postgres user");
        }
    }
    run(bin_ + "/initdb -D " + folder_ + "/data -U tilt -A trust -E UTF8 --locale=C --no-sync");
    // A port can be taken between freePort() and the start: try a few.
    std::string lastError;
    for (int attempt = 0; attempt < 5 && !started_; ++attempt) {
        port_ = freePort();
        try {
            run(bin_ + "/pg_ctl -D " + folder_ + "/data -l " + folder_ +
                "/server.log -w -t 60 -o \"" + options() + "\" start");
            started_ = true;
        } catch (const std::exception& e) {
            lastError = e.what();
        }
    }
    if (!started_) throw std::runtime_error("PostgreSQL did not start: " + lastError);
}

ScratchPostgres::~ScratchPostgres() {
    if (started_) {
        // An exception leaving a destructor would end the program, so a failed stop is swallowed
        // and the folder is still removed.
        try {
            run(bin_ + "/pg_ctl -D " + folder_ + "/data -m immediate -w stop");
        } catch (...) {
        }
    }
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

void ScratchPostgres::restart() {
    stop();
    start();
}

void ScratchPostgres::stop() {
    run(bin_ + "/pg_ctl -D " + folder_ + "/data -m immediate -w stop");
}

void ScratchPostgres::start() {
    run(bin_ + "/pg_ctl -D " + folder_ + "/data -l " + folder_ + "/server.log -w -t 60 -o \"" +
        options() + "\" start");
}

std::string ScratchPostgres::createDatabase(const std::string& name) {
    const std::string base = "postgresql://tilt@127.0.0.1:" + std::to_string(port_) + "/";
    pqxx::connection c(base + "postgres");
    // PostgreSQL refuses CREATE DATABASE inside a transaction block, hence no ordinary transaction
    // here.
    pqxx::nontransaction w(c);
    w.exec("CREATE DATABASE " + w.quote_name(name));
    return base + name;
}

}  // namespace scores_test
