#include "platform/posix/asset_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

namespace {

// Whether `name` stays inside the folder: not empty, not absolute, no ".." component.
bool acceptable(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

AssetFolder::AssetFolder(std::string dir) : dir_(std::move(dir)) {}

void AssetFolder::setDir(std::string dir) {
    dir_ = std::move(dir);
}

bool AssetFolder::has(const std::string& name) const {
    if (!acceptable(name)) return false;
    const std::string path = dir_.empty() ? name : dir_ + "/" + name;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool AssetFolder::read(const std::string& name, std::string& bytes) const {
    bytes.clear();
    if (!acceptable(name)) return false;
    const std::string path = dir_.empty() ? name : dir_ + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    // Checked on the open file, so what is read is what was checked (and a pipe, opened without
    // waiting for a writer, is refused).
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            ok = errno == EINTR;
            continue;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (!ok) bytes.clear();
    return ok;
}

}  // namespace platform
