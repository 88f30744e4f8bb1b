/*
 * Works out default places for the asset folder and the store file from the running executable and
 * the environment. Failures are not reported: an empty string means that no place was found, and
 * callers must test for it.
 */
#include "runner/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef TILT_INSTALLED_ASSETS_DIR
// Taken only when the build does not define its own, which must be a string literal.
#define TILT_INSTALLED_ASSETS_DIR "/usr/local/share/tiltorbit/assets"
#endif

namespace runner {

namespace fs = std::filesystem;

std::string executableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    return exe.parent_path().string();
}

bool isDirectory(const std::string& path) {
    // The error_code form does not throw, so an unreadable path simply counts as no folder.
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

std::string defaultAssetsDir() {
    const std::string dir = executableDir();
    if (!dir.empty() && isDirectory(dir + "/assets")) return dir + "/assets";
    if (isDirectory(TILT_INSTALLED_ASSETS_DIR)) return TILT_INSTALLED_ASSETS_DIR;
    return "";
}

std::string defaultStorePath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and HOME is tried instead. Only the path is put together
    // here; no folder is created.
    if (data != nullptr && data[0] == '/') return std::string(data) + "/tiltorbit/store.json";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/share/tiltorbit/store.json";
    }
    return "";
}

}  // namespace runner
