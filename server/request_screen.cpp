#include "server/request_screen.h"

namespace scores {

namespace {

// The methods an API path takes; empty when the path is not one of the API's.
std::string allowedMethods(const std::string& path) {
    if (path == "/api/scores") return "POST, OPTIONS";
    const std::string replays = "/api/replays/";
    const bool replay =
        path.rfind(replays, 0) == 0 && path.find('/', replays.size()) == std::string::npos;
    if (path == "/api/top" || path == "/api/daily" || path == "/api/health" || replay) {
        return "GET, HEAD, OPTIONS";
    }
    return "";
}

bool hasBody(const httplib::Request& req) {
    return req.has_header("Transfer-Encoding") ||
           (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
}

}  // namespace

Screened screenRequest(const httplib::Request& req, const ScreenDef& def) {
    Screened out;
    const bool chunked = req.has_header("Transfer-Encoding");
    const bool sized = req.has_header("Content-Length");
    const std::string allow = allowedMethods(req.path);
    if (!allow.empty() && allow.find(req.method) == std::string::npos) {
        out.status = 405;
        out.reason = req.method + " is not taken here; this path takes " + allow;
        out.allow = allow;
        out.unreadBody = hasBody(req);
        return out;
    }
    if (chunked && sized) {
        out.status = 400;
        out.reason = "the request has both Content-Length and Transfer-Encoding";
        out.unreadBody = true;
        return out;
    }
    if (chunked && req.get_header_value("Transfer-Encoding") != "chunked") {
        out.status = 501;
        out.reason = "only the chunked transfer encoding is taken";
        out.unreadBody = true;
        return out;
    }
    if (req.method == "POST" || req.method == "PUT" || req.method == "PATCH") {
        if (!chunked && !sized) {
            out.status = 411;
            out.reason = "the request needs a Content-Length (or a chunked body)";
            return out;
        }
        if (sized) {
            const std::string length = req.get_header_value("Content-Length");
            const bool digits = !length.empty() && length.size() <= 18 &&
                                length.find_first_not_of("0123456789") == std::string::npos;
            if (!digits) {
                out.status = 400;
                out.reason = "the Content-Length is not a number";
                out.unreadBody = true;
                return out;
            }
            if (std::stoull(length) > def.maxBodyBytes) {
                out.status = 413;
                out.reason = "the body is too large: " + length + " bytes; at most " +
                             std::to_string(def.maxBodyBytes) + " are taken";
                out.unreadBody = true;
                return out;
            }
        }
    }
    return out;
}

}  // namespace scores
