// HTTP by hand over a loopback socket, for the cases a client library would not send: slow,
// cut short, malformed, or from another loopback address.
#pragma once

#include <string>

namespace scores_test {

class RawConnection {
public:
    // Connects to 127.0.0.1:`port` from `source` (any 127.x.y.z; "" lets the system choose).
    // Throws std::runtime_error when it cannot.
    explicit RawConnection(int port, const std::string& source = "");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Sends all of `bytes`; false when the server has closed the connection.
    bool send(const std::string& bytes);
    // Reads one answer (its headers and a Content-Length body), leaving the connection open;
    // empty when the connection ends first.
    std::string readAnswer();
    // Reads until the server closes the connection (or 60 s pass, a bound on a hang only).
    std::string readToClose();
    // Whether the server closed the connection within `ms`; what it sent is kept for
    // readToClose().
    bool closedWithin(int ms);

private:
    int fd_ = -1;
    std::string received_;
};

// A TCP port on 127.0.0.1 that was free a moment ago (another process may take it meanwhile:
// retry a start that fails to bind).
int freePort();

// The status of an HTTP answer's first line; 0 when there is none.
int statusOf(const std::string& answer);

// `request` sent whole on a new connection; the answer read to its close.
std::string exchange(int port, const std::string& request, const std::string& source = "");

}  // namespace scores_test
