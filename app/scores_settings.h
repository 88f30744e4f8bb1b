// Which score server a run sends its lost games to, and under which name (docs/scores.md, "The
// hosts"). A window remembers both in "scores.json" in its data folder (the store file's
// folder): --scores URL and --name NAME are kept there for later runs, --scores off forgets the
// server (the name stays). Other runs (headless, a replay) use only what their flags say and
// never read or write the file, so tests and tools never send games they were not asked to.
#pragma once

#include <string>

#include "runner/options.h"

namespace app {

struct ScoresSettings {
    // "http://HOST:PORT" or "https://..."; empty: no score server.
    std::string server;
    // The name games go under; empty: none chosen.
    std::string name;
};

// The file's settings; empty ones when it is missing or is not such a file.
ScoresSettings readScoresSettings(const std::string& file);

// Writes `settings` to `file` (through a new file and a rename); false with `error` set when it
// cannot.
bool writeScoresSettings(const std::string& file, const ScoresSettings& settings,
                         std::string& error);

// The settings of a run of `options`: from `file` (empty: none) changed by the flags, the
// change written back when the flags changed anything; without a file, the flags alone.
// `error` is set (and the settings still answered) when the change could not be kept.
ScoresSettings resolveScoresSettings(const runner::Options& options, const std::string& file,
                                     std::string& error);

// The settings file of the data folder `folder`: "<folder>/scores.json".
std::string scoresSettingsFile(const std::string& folder);

}  // namespace app
