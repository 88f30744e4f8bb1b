/*
 * Decides from the content type and the Accept-Encoding header whether gzip applies, and
 * compresses bodies into a cache held per path. A cached copy is reused only while the body's size
 * and hash both match, so changed content replaces its entry.
 */
#include "server/site_gzip.h"

#include <zlib.h>

#include <functional>

namespace scores {

bool SiteGzip::wanted(const std::string& contentType) {
    return contentType == "application/wasm" || contentType == "application/octet-stream";
}

bool SiteGzip::accepted(const std::string& acceptEncoding) {
    // "gzip", "gzip;q=1.0", ...; a "gzip;q=0" refuses it.
    const std::size_t at = acceptEncoding.find("gzip");
    if (at == std::string::npos) return false;
    const std::size_t end = acceptEncoding.find(',', at);
    // For "br, gzip;q=0.5, deflate" the item is "gzip;q=0.5": it holds "q=0" but also "q=0.", so
    // gzip is accepted.
    const std::string item = acceptEncoding.substr(at, end == std::string::npos ? end : end - at);
    return item.find("q=0") == std::string::npos || item.find("q=0.") != std::string::npos;
}

namespace {

std::string gzip(const std::string& body) {
    z_stream z{};
    // 15 is the largest window; adding 16 makes zlib write a gzip header and trailer instead of
    // its own.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return "";
    }
    // Room for the worst case lets a single Z_FINISH call complete the stream.
    std::string out(deflateBound(&z, static_cast<uLong>(body.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int done = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return done == Z_STREAM_END ? out : "";
}

}  // namespace

std::string SiteGzip::of(const std::string& path, const std::string& body) {
    const std::size_t hash = std::hash<std::string>{}(body);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = kept_.find(path);
        if (it != kept_.end() && it->second.size == body.size() && it->second.hash == hash) {
            return it->second.gz;
        }
    }
    // Compressed outside the lock, so lookups for other files need not wait.
    Kept k{body.size(), hash, gzip(body)};
    std::lock_guard<std::mutex> lock(mutex_);
    kept_[path] = k;
    return k.gz;
}

}  // namespace scores
