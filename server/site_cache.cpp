#include "server/site_cache.h"

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace scores {

struct SiteCache::File {
    // What the file was when it was read: a change of any reads it again.
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    std::string contentType;
    std::string digest;        // hex, the ETag's core
    std::string lastModified;  // HTTP-date
    time_t modified = 0;
    std::shared_ptr<const std::string> identity, brotli, gzip;  // null: not kept (not smaller)
};

namespace {

std::string contentTypeOf(const std::string& path) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html"},
        {".htm", "text/html"},
        {".css", "text/css"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".txt", "text/plain"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".ico", "image/x-icon"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".mp3", "audio/mpeg"},
        {".ttf", "font/ttf"},
    };
    const std::string ext = std::filesystem::path(path).extension().string();
    const auto it = types.find(ext);
    return it != types.end() ? it->second : "application/octet-stream";
}

// Types that shrink when compressed (pictures, sounds and fonts here are compressed already).
bool compressible(const std::string& type) {
    return type.rfind("text/", 0) == 0 || type == "application/json" ||
           type == "application/manifest+json" || type == "application/wasm" ||
           type == "application/octet-stream" || type == "image/svg+xml";
}

std::shared_ptr<const std::string> gzipOf(const std::string& body, int level) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
    std::string out(deflateBound(&z, static_cast<uLong>(body.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int done = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (done != Z_STREAM_END) return nullptr;
    return std::make_shared<const std::string>(std::move(out));
}

std::shared_ptr<const std::string> brotliOf(const std::string& body, int quality,
                                            const std::string& type) {
    std::string out(BrotliEncoderMaxCompressedSize(body.size()), '\0');
    std::size_t size = out.size();
    const BrotliEncoderMode mode =
        type.rfind("text/", 0) == 0 ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC;
    if (out.empty() ||
        BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, mode, body.size(),
                              reinterpret_cast<const uint8_t*>(body.data()), &size,
                              reinterpret_cast<uint8_t*>(out.data())) != BROTLI_TRUE) {
        return nullptr;
    }
    out.resize(size);
    return std::make_shared<const std::string>(std::move(out));
}

std::string digestOf(const std::string& body) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(body.data(), body.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < 12 && i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

std::string httpDate(time_t t) {
    std::tm utc{};
    gmtime_r(&t, &utc);
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[utc.tm_wday],
                  utc.tm_mday, months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return text;
}

// An HTTP-date ("Sun, 06 Nov 1994 08:49:37 GMT"); -1 when it is not one.
time_t parseHttpDate(const std::string& text) {
    std::tm utc{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &utc);
    if (end == nullptr || *end != '\0') return -1;
    return timegm(&utc);
}

std::string trimmed(const std::string& s) {
    std::size_t a = 0;
    std::size_t b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

// Whether an If-None-Match list names any form of the file whose digest is `digest`.
bool matches(const std::string& ifNoneMatch, const std::string& digest) {
    std::stringstream list(ifNoneMatch);
    for (std::string tag; std::getline(list, tag, ',');) {
        tag = trimmed(tag);
        if (tag == "*") return true;
        if (tag.rfind("W/", 0) == 0) tag = tag.substr(2);
        if (tag.size() < 2 || tag.front() != '"' || tag.back() != '"') continue;
        tag = tag.substr(1, tag.size() - 2);
        for (const char* suffix : {"-br", "-gz"}) {
            const std::size_t n = std::strlen(suffix);
            if (tag.size() > n && tag.compare(tag.size() - n, n, suffix) == 0) {
                tag.resize(tag.size() - n);
            }
        }
        if (tag == digest) return true;
    }
    return false;
}

// Why a decoded request path is refused before the file system is asked: 400 for control
// bytes, 404 for a ".." segment or no leading "/"; 0 when it may be looked up.
int refusal(const std::string& path) {
    for (const char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return 400;
    }
    if (path.empty() || path[0] != '/') return 404;
    std::stringstream segments(path);
    for (std::string s; std::getline(segments, s, '/');) {
        if (s == "..") return 404;
    }
    return 0;
}

}  // namespace

SiteCache::SiteCache(const std::string& folder, const SiteCacheDef& def) : def_(def) {
    char* real = realpath(folder.c_str(), nullptr);
    struct stat st {};
    if (real == nullptr || stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::free(real);
        throw std::runtime_error("--site " + folder +
                                 " is not a folder; give the folder of the browser build "
                                 "(build-web/site)");
    }
    root_ = real;
    std::free(real);
    // Every file at once: the first visitor's requests find them compressed.
    std::error_code ec;
    int count = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator() && count < 10000;
         it.increment(ec), ++count) {
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) file(it->path().string());
    }
    if (full_) {
        throw std::runtime_error("--site " + folder + " holds more than " +
                                 std::to_string(def_.maxKeptBytes >> 20) +
                                 " MB to keep in memory; give the folder of the browser build "
                                 "(build-web/site)");
    }
}

SiteCache::~SiteCache() = default;

bool SiteCache::accepts(const std::string& acceptEncoding, const std::string& coding) {
    std::stringstream list(acceptEncoding);
    for (std::string item; std::getline(list, item, ',');) {
        std::string name = trimmed(item.substr(0, item.find(';')));
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name != coding && name != "*") continue;
        const std::size_t q = item.find("q=");
        if (q == std::string::npos) return true;
        return std::strtod(item.c_str() + q + 2, nullptr) > 0;
    }
    return false;
}

std::shared_ptr<const SiteCache::File> SiteCache::file(const std::string& real) {
    struct stat st {};
    if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) > def_.maxFileBytes) {
        return nullptr;
    }
    const long long mtimeNs =
        static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = files_.find(real);
        if (it != files_.end() && it->second->device == st.st_dev &&
            it->second->inode == st.st_ino && it->second->size == st.st_size &&
            it->second->mtimeNs == mtimeNs) {
            return it->second;
        }
    }
    std::ifstream in(real, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!in.is_open()) return nullptr;
    auto f = std::make_shared<File>();
    f->device = st.st_dev;
    f->inode = st.st_ino;
    f->size = st.st_size;
    f->mtimeNs = mtimeNs;
    f->contentType = contentTypeOf(real);
    f->identity = std::make_shared<const std::string>(bytes.str());
    f->digest = digestOf(*f->identity);
    f->modified = st.st_mtim.tv_sec;
    f->lastModified = httpDate(f->modified);
    if (compressible(f->contentType) && f->identity->size() > 256) {
        // Kept only when it saves a tenth at least.
        const std::size_t worth = f->identity->size() * 9 / 10;
        const int quality = f->identity->size() > def_.largeFileBytes
                                ? std::min(def_.brotliQuality, 9)
                                : def_.brotliQuality;
        f->brotli = brotliOf(*f->identity, quality, f->contentType);
        if (f->brotli && f->brotli->size() > worth) f->brotli.reset();
        f->gzip = gzipOf(*f->identity, def_.gzipLevel);
        if (f->gzip && f->gzip->size() > worth) f->gzip.reset();
    }
    const auto bytesOf = [](const File& k) {
        return (k.identity ? k.identity->size() : 0) + (k.brotli ? k.brotli->size() : 0) +
               (k.gzip ? k.gzip->size() : 0);
    };
    std::lock_guard<std::mutex> lock(mutex_);
    auto& slot = files_[real];
    const std::size_t before = slot ? bytesOf(*slot) : 0;
    if (keptBytes_ - before + bytesOf(*f) > def_.maxKeptBytes) {
        full_ = true;
        if (!slot) files_.erase(real);
        return nullptr;
    }
    keptBytes_ = keptBytes_ - before + bytesOf(*f);
    slot = f;
    return f;
}

SiteAnswer SiteCache::answer(const SiteRequest& request) {
    SiteAnswer out;
    out.status = refusal(request.path);
    if (out.status != 0) return out;
    out.status = 404;
    std::string path = request.path;
    if (path.back() == '/') path += "index.html";
    char* resolved = realpath((root_ + path).c_str(), nullptr);
    if (resolved == nullptr) return out;
    const std::string real = resolved;
    std::free(resolved);
    if (real.compare(0, root_.size(), root_) != 0 || real.size() <= root_.size() ||
        real[root_.size()] != '/') {
        return out;  // outside the folder (a link out of it), or the folder itself
    }
    const std::shared_ptr<const File> f = file(real);
    if (!f) return out;

    out.contentType = f->contentType;
    out.lastModified = f->lastModified;
    out.cacheControl = "no-cache";
    out.body = f->identity;
    out.etag = "\"" + f->digest + "\"";
    out.varies = f->brotli || f->gzip;
    if (!request.range) {
        if (f->brotli && accepts(request.acceptEncoding, "br")) {
            out.contentEncoding = "br";
            out.body = f->brotli;
            out.etag = "\"" + f->digest + "-br\"";
        } else if (f->gzip && accepts(request.acceptEncoding, "gzip")) {
            out.contentEncoding = "gzip";
            out.body = f->gzip;
            out.etag = "\"" + f->digest + "-gz\"";
        }
    }
    bool fresh = false;
    if (!request.ifNoneMatch.empty()) {
        fresh = matches(request.ifNoneMatch, f->digest);
    } else if (!request.ifModifiedSince.empty()) {
        const time_t since = parseHttpDate(request.ifModifiedSince);
        fresh = since >= 0 && f->modified <= since;
    }
    if (fresh) {
        out.status = 304;
        out.body.reset();
        out.contentEncoding.clear();
        return out;
    }
    out.status = 200;
    return out;
}

}  // namespace scores
