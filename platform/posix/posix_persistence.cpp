#include "platform/posix/posix_persistence.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/posix/paths.h"

namespace platform {

namespace {

std::string errorText(int err) {
    return std::strerror(err);
}

bool pathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder of `path` and its file name ("store.json" -> "." and "store.json").
void splitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::filesystem::path p(path);
    folder = p.parent_path().string();
    if (folder.empty()) folder = ".";
    name = p.filename().string();
}

// The file that `path` names: `path` itself, or for a symbolic link the file it leads to through
// any chain of links (realpath), which for a dangling link does not exist yet. False, with errno
// set, for a loop of links.
bool followLinks(const std::string& path, std::string& file) {
    file = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (char* real = ::realpath(file.c_str(), nullptr)) {
            file = real;
            std::free(real);
            return true;
        }
        // A dangling link: take the name it leads to and look again.
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::read_symlink(file, ec);
        if (ec) {
            errno = ec.value();
            return false;
        }
        file = target.is_absolute() ? target.string()
                                    : (std::filesystem::path(file).parent_path() / target).string();
    }
    errno = ELOOP;
    return false;
}

// Writes all of `data` to `fd`, retrying short writes.
bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Creates `tmp` and takes its lock. Between the create and the lock, removeLeftovers() in another
// process may take the unlocked file for a dead writer's and unlink it; then the name no longer
// leads to the locked file and we start again. -1 with errno set on failure.
int createLocked(const std::string& tmp) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return -1;
        if (::flock(fd, LOCK_EX) != 0) {
            const int err = errno;
            ::close(fd);
            errno = err;
            return -1;
        }
        struct stat mine {};
        struct stat named {};
        if (::fstat(fd, &mine) == 0 && ::stat(tmp.c_str(), &named) == 0 && sameFile(mine, named)) {
            // Truncate again: the file may have been opened before another writer's unlink.
            if (::ftruncate(fd, 0) == 0) return fd;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// The flock on a folder, held open until destroyed.
class FolderLock : public engine::StoreLock {
public:
    explicit FolderLock(int fd) : fd_(fd) {}
    ~FolderLock() override { ::close(fd_); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

}  // namespace

engine::StoredText PosixPersistence::read(const std::string& path, std::size_t maxBytes) {
    engine::StoredText out;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Nothing there, or a folder on the way is missing or is a file: nothing saved yet.
        if (errno == ENOENT || errno == ENOTDIR) return out;
        out.state = engine::StoredText::State::Unreadable;
        out.reason = errorText(errno);
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.state = engine::StoredText::State::NotAFile;
        out.reason = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
        return out;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        out.state = engine::StoredText::State::Unreadable;
        out.reason = errorText(errno);
        return out;
    }
    char buffer[4096];
    // Up to one byte past the bound: enough to tell a file over it, whatever its size.
    const std::size_t bound = maxBytes + 1;
    while (out.text.size() < bound) {
        const std::size_t want = std::min(sizeof buffer, bound - out.text.size());
        const ssize_t n = ::read(fd, buffer, want);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            out.state = engine::StoredText::State::Unreadable;
            out.reason = "read error: " + errorText(errno);
            out.text.clear();
            ::close(fd);
            return out;
        }
        out.text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    out.state = engine::StoredText::State::Text;
    return out;
}

namespace {

// Where a write to `link` happens: the file a symbolic link leads to (`path`) and its folder,
// made if missing. False with `error` set when the link cannot be followed or the folder made.
bool placeOf(const std::string& link, std::string& path, std::string& folder, std::string& error) {
    if (!followLinks(link, path)) {
        error = "follow link: " + errorText(errno);
        return false;
    }
    std::string name;
    splitPath(path, folder, name);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool PosixPersistence::replace(const std::string& link, const std::string& bytes,
                               std::string& error) {
    // Through a symbolic link the replace happens next to the file it leads to, so the link
    // stays a link and its target gets the new bytes.
    std::string path;
    std::string folder;
    if (!placeOf(link, path, folder, error)) return false;

    const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    int fd = -1;
    auto fail = [&](const char* step) {
        const int err = errno;
        if (fd >= 0) {
            ::unlink(tmp.c_str());  // still ours: we hold its lock
            ::close(fd);
        }
        error = std::string(step) + ": " + errorText(err);
        return false;
    };

    fd = createLocked(tmp);
    if (fd < 0) return fail("create");
    if (!writeAll(fd, bytes)) return fail("write");
    if (::fsync(fd) != 0) return fail("write");
    if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail("rename");
    // Closing drops the lock, now on the file that is `path`.
    if (::close(fd) != 0) {
        fd = -1;
        return fail("close");
    }

    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::string PosixPersistence::setAside(const std::string& link, std::string& error) {
    std::string path;
    if (!followLinks(link, path)) {
        error = errorText(errno);
        return "";
    }
    std::string aside;
    for (int n = 1;; ++n) {
        aside = path + ".corrupt-" + std::to_string(n);
        if (!pathExists(aside)) break;
    }
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        error = errorText(errno);
        return "";
    }
    return aside;
}

int PosixPersistence::removeLeftovers(const std::string& link) {
    std::string path;
    if (!followLinks(link, path)) return 0;
    std::string folder;
    std::string name;
    splitPath(path, folder, name);
    const std::string prefix = name + ".tmp-";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // Only the names replace() makes: "<name>.tmp-<pid>".
        const std::string entryName = entry->d_name;
        if (entryName.size() <= prefix.size() || entryName.compare(0, prefix.size(), prefix) != 0 ||
            entryName.find_first_not_of("0123456789", prefix.size()) != std::string::npos) {
            continue;
        }
        const std::string file = folder + "/" + entryName;
        const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat locked {};
        struct stat named {};
        // Locked by someone: a running writer's. Unlocked: its writer died.
        if (::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(file.c_str(), &named) == 0 &&
            sameFile(locked, named) && ::unlink(file.c_str()) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

std::unique_ptr<engine::StoreLock> PosixPersistence::lock(const std::string& link,
                                                          std::string& error) {
    std::string path;
    std::string folder;
    if (!placeOf(link, path, folder, error)) return nullptr;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "lock: " + errorText(errno);
        return nullptr;
    }
    // Other writers hold it only from a read to a rename, a few milliseconds.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        error = "lock: " + errorText(errno);
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FolderLock>(fd);
}

std::string PosixPersistence::defaultStorePath(std::string& why) const {
    return platform::defaultStorePath(why);
}

}  // namespace platform
