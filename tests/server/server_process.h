// A score server program run as a child process for a test: started with --listen
// 127.0.0.1:0, its real port read from the line it prints, its log kept in a file; stopped
// with SIGTERM (or killed) when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace scores_test {

class ServerProcess {
public:
    // Runs `binary` with `args` (after --listen), on core `cpu` only when it is not -1, its
    // files limited to `maxFileBytes` when it is not 0 (as a full disk would: writes beyond
    // fail); throws std::runtime_error when it does not say it is listening.
    ServerProcess(const std::string& binary, const std::vector<std::string>& args,
                  const std::string& logFile, int cpu = -1, long maxFileBytes = 0);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    // The process's id (-1 once stopped).
    pid_t pid() const { return pid_; }
    // Sends `signal` and waits for the process; returns its wait status.
    int stop(int signal);
    // The process was waited for elsewhere: nothing to stop.
    void forget() { pid_ = -1; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace scores_test
