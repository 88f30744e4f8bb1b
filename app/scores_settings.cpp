/*
 * Stores the score server and the name as one small JSON object and lays a run's flags over it.
 * Resolving reads the file, applies the flags and writes back only when the result differs.
 */
#include "app/scores_settings.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace app {

ScoresSettings readScoresSettings(const std::string& file) {
    ScoresSettings s;
    std::ifstream in(file);
    if (!in) return s;
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) return s;
    // Each field is checked alone: a server of 5 beside the name "Ann" leaves the server empty and
    // keeps "Ann".
    if (j.contains("server") && j["server"].is_string()) s.server = j["server"].get<std::string>();
    if (j.contains("name") && j["name"].is_string()) s.name = j["name"].get<std::string>();
    return s;
}

bool writeScoresSettings(const std::string& file, const ScoresSettings& settings,
                         std::string& error) {
    const std::string temp = file + ".new";
    {
        // The block closes the stream, so its buffered text reaches the new file before the rename
        // puts that file in place.
        std::ofstream out(temp, std::ios::trunc);
        out << nlohmann::json{{"server", settings.server}, {"name", settings.name}}.dump() << '\n';
        if (!out) {
            error = "cannot write " + temp;
            return false;
        }
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        error = "cannot replace " + file;
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

ScoresSettings resolveScoresSettings(const runner::Options& options, const std::string& file,
                                     std::string& error) {
    ScoresSettings s = file.empty() ? ScoresSettings{} : readScoresSettings(file);
    // Kept for the comparison below: repeating the server already stored changes nothing, so the
    // file is not rewritten.
    const ScoresSettings before = s;
    if (options.scores) s.server = *options.scores == "off" ? std::string() : *options.scores;
    if (options.name) s.name = *options.name;
    const bool changed = s.server != before.server || s.name != before.name;
    // The result can be ignored because a failure is told through the error text, and the run uses
    // the new settings either way.
    if (!file.empty() && changed) writeScoresSettings(file, s, error);
    return s;
}

std::string scoresSettingsFile(const std::string& folder) {
    return folder + "/scores.json";
}

}  // namespace app
