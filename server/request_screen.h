// What a request is refused with before its body is read: a method the path does not take, a
// body without a length or over the limit.
//
// Invariants: nothing here reads the body, so a refusal that leaves one unread says so
// (`unreadBody`) and the connection closes after the answer; a request that passes is routed
// as it came.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <string>

namespace scores {

struct ScreenDef {
    // Longest request body taken, in bytes.
    std::size_t maxBodyBytes = 1024 * 1024;
};

struct Screened {
    // 0: the request goes on; otherwise the status to answer with.
    int status = 0;
    // The one-line reason.
    std::string reason;
    // For 405: the methods the path takes.
    std::string allow;
    // The request has a body that was not read.
    bool unreadBody = false;
};

Screened screenRequest(const httplib::Request& req, const ScreenDef& def);

}  // namespace scores
