// The site's binary files gzipped for the browsers that take it. cpp-httplib compresses only
// text types on its own, so the game's code (tiltorbit.wasm, 1.8 MB, 0.7 MB gzipped) and its
// data packages would go uncompressed; each file is compressed once per content and kept.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace scores {

class SiteGzip {
public:
    // Whether a response of `contentType` (the site's file types) is gzipped here: the game's
    // code and data, which cpp-httplib leaves as they are.
    static bool wanted(const std::string& contentType);
    // Whether an Accept-Encoding header takes gzip.
    static bool accepted(const std::string& acceptEncoding);

    // `body` (the file served at `path`) gzipped; the same content is compressed once. Empty
    // when zlib fails (the file then goes as it is).
    std::string of(const std::string& path, const std::string& body);

private:
    struct Kept {
        std::size_t size = 0;
        std::size_t hash = 0;
        std::string gz;
    };
    std::mutex mutex_;
    std::map<std::string, Kept> kept_;
};

}  // namespace scores
