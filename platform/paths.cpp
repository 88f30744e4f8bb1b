/*
 * Works out where the assets and the store file are, from the executable's location and two
 * environment variables. Failures come back as empty strings instead of exceptions, so callers
 * must test for them.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef TILT_INSTALLED_ASSETS_DIR
#define TILT_INSTALLED_ASSETS_DIR "/usr/local/share/tiltorbit/assets"
#endif

namespace platform {

namespace fs = std::filesystem;

namespace {

bool isAbsolute(const char* path) {
    // The null test comes first because getenv gives null for an unset variable; an empty string
    // fails on its terminator.
    return path != nullptr && path[0] == '/';
}

}  // namespace

std::string executableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    return exe.parent_path().string();
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

std::string defaultAssetsDir() {
    const std::string dir = executableDir();
    // The folder beside the executable wins over the installed one.
    if (!dir.empty() && isDirectory(dir + "/assets")) return dir + "/assets";
    if (isDirectory(TILT_INSTALLED_ASSETS_DIR)) return TILT_INSTALLED_ASSETS_DIR;
    return "";
}

std::string storePathFor(const char* xdgDataHome, const char* home, std::string& why) {
    why.clear();
    // With XDG_DATA_HOME "data" and HOME "/home/u", the relative value is passed over and the
    // result is "/home/u/.local/share/tiltorbit/store.json".
    if (isAbsolute(xdgDataHome)) return std::string(xdgDataHome) + "/tiltorbit/store.json";
    if (isAbsolute(home)) return std::string(home) + "/.local/share/tiltorbit/store.json";
    why = "neither XDG_DATA_HOME nor HOME is set to an absolute path";
    return "";
}

std::string defaultStorePath(std::string& why) {
    return storePathFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), why);
}

}  // namespace platform
