/*
 * Finds the asset folder relative to the running executable, and the store file from the
 * environment. defaultAssetsDir() chains executableDir(), assetsDirCandidates() and
 * assetsDirFor(), while defaultStorePath() feeds the environment to storePathFor(). An empty
 * string means nothing was found.
 */
#include "platform/posix/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

// The installed data folder as seen from the installed binary's folder (set by the build).
#ifndef TILT_ASSETS_FROM_BINARY
#define TILT_ASSETS_FROM_BINARY "../share/tiltorbit"
#endif

namespace platform {

namespace fs = std::filesystem;

namespace {

bool isAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

}  // namespace

std::string executableDir() {
    std::error_code ec;
    // The error_code overloads report failure through ec, so a missing /proc gives an empty string
    // and not an exception.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    return exe.parent_path().string();
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

std::vector<std::string> assetsDirCandidates(const std::string& exeDir) {
    // Without this, joining onto an empty folder would give paths relative to the working folder.
    if (exeDir.empty()) return {};
    const fs::path dir(exeDir);
    // Normalising works on the text alone: "/usr/local/bin" gives "/usr/local/bin/assets" and
    // "/usr/local/share/tiltorbit".
    return {(dir / "assets").lexically_normal().string(),
            (dir / TILT_ASSETS_FROM_BINARY).lexically_normal().string()};
}

std::string assetsDirFor(const std::string& exeDir) {
    for (const std::string& candidate : assetsDirCandidates(exeDir)) {
        if (isDirectory(candidate)) return candidate;
    }
    return "";
}

std::string defaultAssetsDir() {
    return assetsDirFor(executableDir());
}

std::string storePathFor(const char* xdgDataHome, const char* home, std::string& why) {
    // Cleared first, so a reused string holds no old reason after a success.
    why.clear();
    if (isAbsolute(xdgDataHome)) return std::string(xdgDataHome) + "/tiltorbit/store.json";
    if (isAbsolute(home)) return std::string(home) + "/.local/share/tiltorbit/store.json";
    why = "neither XDG_DATA_HOME nor HOME is set to an absolute path";
    return "";
}

std::string defaultStorePath(std::string& why) {
    return storePathFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), why);
}

}  // namespace platform
