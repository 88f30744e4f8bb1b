/*
 * Keeps integers in a map and saves them as one JSON file. The constructor loads the file; after
 * that getInt and setInt touch only memory, and flush writes the whole map. load takes either
 * every value or, when the file cannot be used, none, and hands the file to setAside for renaming.
 * If that fails too, detached_ makes each later flush return false before it reaches writeFile.
 */
#include "engine/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/engine.h"

namespace engine {

namespace {

// Falls back to standard error, so a store also works before an engine exists.
void logLine(const std::string& text) {
    if (Engine::exists()) {
        Engine::current().log().write(text);
    } else {
        std::cerr << "tiltorbit: " << text << '\n';
    }
}

Trace* trace() {
    return Engine::exists() ? &Engine::current().trace() : nullptr;
}

// lstat does not follow links, so a dangling link counts as present: load does not take it for an
// empty store, and setAside does not reuse its name.
bool pathExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Writes all of `data` to `fd`, retrying short writes.
bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal interrupted the call before anything was written; the same bytes are tried
            // again.
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The reason `doc` is not a JSON object of 32-bit integers, empty when it is one.
std::string invalidReason(const nlohmann::json& doc) {
    if (!doc.is_object()) return "not a JSON object";
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_number_integer()) return "the value of \"" + key + "\" is not an integer";
        // The library keeps unsigned and signed integers apart, so each is compared in its own
        // type: 2147483648 is refused as unsigned, -5 passes as signed. A value written as 3.0 is
        // a float and was refused above.
        const bool fits = value.is_number_unsigned()
                              ? value.get<std::uint64_t>() <=
                                    static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                              : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                    value.get<std::int64_t>() <= std::numeric_limits<int>::max();
        if (!fits) return "the value of \"" + key + "\" is out of range";
    }
    return "";
}

}  // namespace

Store::Store(std::string path) : path_(std::move(path)) {
    load();
}

int Store::getInt(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void Store::setInt(const std::string& key, int value) {
    values_[key] = value;
    if (Trace* t = trace()) t->storeSet(key, value);
}

void Store::load() {
    if (path_.empty()) return;
    // Nothing there (or its folder is missing or not a folder): nothing saved yet, nothing to
    // protect; a failing flush will say so.
    if (!pathExists(path_)) return;
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        setAside(std::strerror(errno));
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        setAside("read error");
        return;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        setAside("not valid JSON at byte " + std::to_string(e.byte));
        return;
    }
    const std::string reason = invalidReason(doc);
    if (!reason.empty()) {
        setAside(reason);
        return;
    }
    // The whole document has been checked by now, so get<int> cannot fail halfway and leave a
    // partly filled map.
    for (const auto& [key, value] : doc.items()) values_[key] = value.get<int>();
}

bool Store::setAside(const std::string& reason) {
    std::string aside;
    // Takes the first free number. rename would replace an existing file, so this search is what
    // keeps those set aside earlier.
    for (int n = 1;; ++n) {
        aside = path_ + ".corrupt-" + std::to_string(n);
        if (!pathExists(aside)) break;
    }
    if (std::rename(path_.c_str(), aside.c_str()) != 0) {
        detached_ = true;
        logLine("store: " + path_ + " could not be read (" + reason + ") nor set aside (" +
                std::strerror(errno) + "); keeping the store in memory only");
        return false;
    }
    logLine("store: " + path_ + " could not be read (" + reason + "); set aside as " + aside +
            "; starting empty");
    return true;
}

bool Store::flush() {
    if (Trace* t = trace()) t->storeFlush();
    if (path_.empty()) return true;
    if (detached_) return false;  // logged once when the file was found unreadable
    return writeFile();
}

bool Store::writeFile() {
    namespace fs = std::filesystem;
    const fs::path target(path_);
    fs::path folder = target.parent_path();
    // A bare file name has no parent path; "." lets the folder be created and opened below.
    if (folder.empty()) folder = ".";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        logLine("store: could not write " + path_ + " (cannot create " + folder.string() + ": " +
                ec.message() + ")");
        return false;
    }

    // The process id keeps two processes from writing the same temporary file.
    const std::string tmp = path_ + ".tmp-" + std::to_string(::getpid());
    const std::string data = nlohmann::json(values_).dump() + "\n";
    auto fail = [&](const char* step) {
        // Saved first, because unlink may change errno before the message is built.
        const int err = errno;
        ::unlink(tmp.c_str());
        logLine("store: could not write " + path_ + " (" + step + ": " + std::strerror(err) + ")");
        return false;
    };

    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("create");
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (!writeAll(fd, data) || ::fsync(fd) != 0) {
        // close may change errno, so the cause is put back for fail to read.
        const int err = errno;
        ::close(fd);
        errno = err;
        return fail("write");
    }
    if (::close(fd) != 0) return fail("close");
    if (std::rename(tmp.c_str(), path_.c_str()) != 0) return fail("rename");

    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so failing to open or sync the folder does not make the
    // write fail.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace engine
