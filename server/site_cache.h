// The site's files (--site) kept in memory, each with its brotli and gzip forms compressed once
// per content, and the validators a browser's cache needs: a strong ETag from the content's
// digest, Last-Modified from the file's time, "Cache-Control: no-cache" (the names carry no
// version, so a browser asks again, and a 304 answers it at the cost of a few headers). So a first
// visit downloads each file once: the page's service worker fetching the same files again is
// answered 304 (or from the browser's cache).
//
// Invariants: only a regular file whose real path (symbolic links resolved) lies inside the
// folder's real path is ever answered; a path with ".." segments or a control byte is refused
// before the file system is asked. A file is read and compressed again only when its size, time
// or inode change (one stat per request); answers share the kept bytes read-only, so no request
// copies or compresses a file. A Range request gets the file's own bytes (no encoding). Safe
// from any thread.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace scores {

// What a request asks of the site: its decoded path and the headers that choose the answer.
struct SiteRequest {
    std::string path;             // begins with "/"; "/" and ".../" name index.html
    std::string acceptEncoding;   // Accept-Encoding
    std::string ifNoneMatch;      // If-None-Match
    std::string ifModifiedSince;  // If-Modified-Since (used only without If-None-Match)
    bool range = false;           // a Range header was sent
};

// The answer: status 200 (body set), 304 (no body), 404, or 400 for a malformed path.
struct SiteAnswer {
    int status = 404;
    std::string contentType;
    std::string contentEncoding;  // "br", "gzip" or empty
    std::string etag;
    std::string lastModified;
    std::string cacheControl;
    // Whether the answer depends on Accept-Encoding (the file has compressed forms).
    bool varies = false;
    std::shared_ptr<const std::string> body;  // null unless 200
};

struct SiteCacheDef {
    // Files larger than this are not served (bytes; default 64 MB).
    std::size_t maxFileBytes = 64u << 20;
    // All the files kept, in every form, at most (bytes; default 512 MB): a folder larger at
    // start is refused; a file that would pass it later is not served.
    std::size_t maxKeptBytes = 512u << 20;
    // Brotli's quality (0-11; default 11, the smallest) and gzip's level (1-9; default 9).
    int brotliQuality = 11;
    int gzipLevel = 9;
    // Files larger than this get brotli's quality 9 instead (bytes; default 1 MB): quality 11
    // would hold the start back 3 s for the 1.8 MB tiltorbit.wasm, to save 9 % more.
    std::size_t largeFileBytes = 1u << 20;
};

class SiteCache {
public:
    // Serves `folder`; throws std::runtime_error when it is not a folder or holds more than
    // maxKeptBytes. Reads and compresses every file below it at once, so the first visitor
    // waits for no compression.
    SiteCache(const std::string& folder, const SiteCacheDef& def = {});
    ~SiteCache();
    SiteCache(const SiteCache&) = delete;
    SiteCache& operator=(const SiteCache&) = delete;

    SiteAnswer answer(const SiteRequest& request);

    // Whether an Accept-Encoding value takes `coding` ("br", "gzip"): named (or "*") with a
    // quality above 0.
    static bool accepts(const std::string& acceptEncoding, const std::string& coding);

private:
    struct File;
    // The kept file at the real path `real` (read and compressed when new or changed); null
    // when it cannot be read.
    std::shared_ptr<const File> file(const std::string& real);

    SiteCacheDef def_;
    std::string root_;  // the folder's real path
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const File>> files_;  // by real path
    std::size_t keptBytes_ = 0;                                 // of files_, every form
    bool full_ = false;  // a file was left out for maxKeptBytes
};

}  // namespace scores
