// A PostgreSQL server of its own for a test run: a scratch cluster made with initdb in a new
// temporary folder and started with pg_ctl on 127.0.0.1 and a free port, stopped and deleted
// when the object goes. Debian's binaries are used (/usr/lib/postgresql/<version>/bin). As root
// (as in CI) initdb and pg_ctl run as the "postgres" user through runuser, since PostgreSQL
// refuses to run as root; the folder is handed to that user. Trust authentication, loopback
// only.
#pragma once

#include <string>

namespace scores_test {

class ScratchPostgres {
public:
    // The folder of initdb and pg_ctl; empty when PostgreSQL is not installed.
    static std::string binDir();

    // Makes and starts the cluster; throws std::runtime_error with the server's log on failure.
    ScratchPostgres();
    ~ScratchPostgres();
    ScratchPostgres(const ScratchPostgres&) = delete;
    ScratchPostgres& operator=(const ScratchPostgres&) = delete;

    // Creates an empty database and returns its URL (postgresql://tilt@127.0.0.1:PORT/NAME).
    std::string createDatabase(const std::string& name);
    int port() const { return port_; }
    // Stops the server at once (as a crash would) and starts it again on the same port.
    void restart();
    // The two halves of restart(), for a test that needs the database down for a while.
    void stop();
    void start();

private:
    std::string run(const std::string& command) const;
    std::string options() const;

    std::string bin_;
    std::string folder_;
    int port_ = 0;
    bool started_ = false;
};

}  // namespace scores_test
