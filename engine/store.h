// The persistent key-value store of integers.
//
// File format: one JSON object of integers, e.g. {"GAMESPLAYED":3,"HIGHSCORE":12}. flush()
// replaces the file atomically (temporary file in the same folder, fsync, rename, fsync of the
// folder), so a crash at any instant leaves the old file or the new one. A file that cannot be
// read as such an object is never overwritten silently: it is set aside under a new name, the
// log says so, and the store starts empty. Without a file the store lives in memory only.
#pragma once

#include <map>
#include <string>

namespace engine {

class Store {
public:
    // `path` empty: in memory only.
    explicit Store(std::string path = "");

    // The integer under `key`, 0 when absent.
    int getInt(const std::string& key) const;
    void setInt(const std::string& key, int value);
    // Writes the values to the file (nothing to do in memory). Returns false on failure (logged).
    bool flush();

    const std::string& path() const { return path_; }
    const std::map<std::string, int>& values() const { return values_; }

private:
    void load();
    // Sets an unreadable file aside; false (and the store kept in memory) when that fails.
    bool setAside(const std::string& reason);
    bool writeFile();

    std::string path_;
    std::map<std::string, int> values_;
    // An unreadable file could not be set aside: never write over it, keep values in memory.
    bool detached_ = false;
};

}  // namespace engine
