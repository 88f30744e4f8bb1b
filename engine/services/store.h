// The persistent key-value store of integers.
//
// File format: one JSON object of integers, e.g. {"GAMESPLAYED":3,"HIGHSCORE":12}. Where and how
// the file is kept is the platform's business (engine/persistence.h): flush() hands the
// whole text to Persistence::replace, which is atomic, so a crash at any instant leaves the old
// file or the new one.
//
// Several processes may share one file (two windows started by a double click). A flush holds
// the persistence's lock from reading the file again to replacing it, and merges what the other
// processes wrote since this one last read it, key by key (StoreMerge): the highest best score,
// the games played by each process added up, and for the rest the process that set it last.
//
// Invariants:
// - A file whose text is not such an object (not JSON, not an object, a value that is not an
//   integer or lies outside the int range) or is larger than kMaxStoreBytes is never overwritten
//   silently: it is set aside as
//   "<path>.corrupt-N", the log says so once, and the store starts empty.
// - A file that cannot be read at all (no permission, a read error) is never moved or written:
//   the log says why once and the store keeps its values in memory for the run.
// - Something at the path that is not a file (a folder, a FIFO) is never moved or written: the
//   log says what it is and the store keeps its values in memory for the run.
// - When the file could not be set aside, the store keeps its values in memory and never writes.
// - Loading first removes the temporary files that killed writers left next to the file.
// - Without a path the store lives in memory only; flush() then succeeds and writes nothing.
// - After a successful flush, values() is what the file holds: this process's values merged
//   with every other process's.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>

namespace engine {

class Log;
class Persistence;
class Trace;

// How a key's value in this process meets the value another process wrote to the same file.
enum class StoreMerge {
    // The value of the process that set it last wins (a setting); a process that has not set
    // the key since it last read the file takes the file's.
    Latest,
    // The higher of the two wins (a best score).
    Highest,
    // A count: what this process added since it last read the file is added to the file's
    // value (games played), kept within the int range.
    Count,
};

// How to create a store. None of the pointers is owned; each must outlive the store.
struct StoreDef {
    // The file; empty: in memory only.
    std::string path;
    // Reads and writes the file; required when `path` is set.
    Persistence* persistence = nullptr;
    // Where failures are reported; null: standard error.
    Log* log = nullptr;
    // Gets a "store_set" event per setInt and a "store_flush" per flush; null: none.
    Trace* trace = nullptr;
    // The values a store without a file starts with (a replay starts from the records its run
    // started with); ignored when `path` is set. Default none. Nothing is traced for them.
    std::map<std::string, int> initial{};
    // How each key merges with other processes' writes of the file; a key not named here:
    // StoreMerge::Latest. Default none.
    std::map<std::string, StoreMerge> merges{};
};

// The largest store file read, bytes (1 MiB; a store of every key the game writes is under
// 200 bytes). A longer file is set aside as a corrupt one is, never read whole.
constexpr std::size_t kMaxStoreBytes = 1 << 20;

// Reads `text` as the text of a store file (one JSON object of integers in the int range) into
// `out` and returns "", or returns the reason it is not one and leaves `out` as it was: what
// makes a loading store set the file aside. It builds no document, so its memory does not grow
// with how deeply the text nests.
std::string readStoreText(const std::string& text, std::map<std::string, int>& out);
// The reason `text` is not the text of a store file, empty when it is one (readStoreText).
std::string storeTextProblem(const std::string& text);

class Store {
public:
    // Loads the file, if any. Aborts with a message when a path comes without a persistence.
    explicit Store(const StoreDef& def = {});

    // The integer under `key`, 0 when absent.
    int getInt(const std::string& key) const;
    void setInt(const std::string& key, int value);
    // Merges the values with the file's under the persistence's lock and writes them (nothing to
    // do in memory). Returns false on failure (logged).
    bool flush();

    const std::string& path() const { return path_; }
    const std::map<std::string, int>& values() const { return values_; }
    // Whether the store has stopped writing to its file for this run (something that is not a
    // file is at the path, the file cannot be read, or a corrupt file could not be set aside).
    bool detached() const { return detached_; }

private:
    void load();
    // Reads the file's values into `out` (nothing there: none). False when the store detached
    // (logged); a corrupt file is set aside and reads as none.
    bool readFile(std::map<std::string, int>& out);
    // Sets a corrupt file aside; when that fails the store detaches.
    void setAside(const std::string& reason);
    // This process's values merged with `theirs`, the file's now.
    std::map<std::string, int> merged(const std::map<std::string, int>& theirs) const;
    void logLine(const std::string& text) const;

    std::string path_;
    Persistence* persistence_ = nullptr;
    Log* log_ = nullptr;
    Trace* trace_ = nullptr;
    std::map<std::string, StoreMerge> merges_;
    std::map<std::string, int> values_;
    // The values as the file held them when this process last read or wrote it, and the keys
    // set since: what tells this process's writes from the others'.
    std::map<std::string, int> read_;
    std::set<std::string> setSinceRead_;
    bool detached_ = false;
};

}  // namespace engine
