// An HTTP POST sent from a chosen loopback address (127.0.0.N), as many players on one machine
// would: the socket is bound to that address before it connects, so the server sees it as the
// sender.
#pragma once

#include <string>

namespace scores_test {

struct Answer {
    int status = 0;  // 0: no answer (the reason is in body)
    std::string body;
};

// POSTs `body` (JSON) to `path` of 127.0.0.1:`port` from `from`; waits at most `seconds` for the
// answer.
Answer postFrom(const std::string& from, int port, const std::string& path,
                const std::string& body, int seconds = 120);

}  // namespace scores_test
