#include "runner/replay_rules.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/design.h"
#include "game/daily.h"

namespace runner {

namespace {

std::string whole(float v) {
    return std::to_string(static_cast<long long>(v));
}

}  // namespace

std::string checkReplay(const Script& script, long rules, const ReplayLimits& limits) {
    const ReplayHeader& h = script.header();
    if (!h.rules) return "not a replay: it has no \"#replay rules\" line";
    if (*h.rules != rules) {
        return "recorded under rules version " + std::to_string(*h.rules) +
               "; this build plays rules version " + std::to_string(rules) +
               " (record the game again)";
    }
    if (!h.seed) return "the replay's header lacks its seed (a \"#replay seed\" line)";
    if (!h.pixels) return "the replay's header lacks its pixels (a \"#replay pixels\" line)";
    if (h.size) {
        const float width = engine::fixedHeightWidth(*h.pixels);
        if (h.size->width != width || h.size->height != engine::kDesignHeight) {
            return "edited: its pixels " + whole(h.pixels->width) + "x" + whole(h.pixels->height) +
                   " give a visible area of " + whole(width) + "x" + whole(engine::kDesignHeight) +
                   ", not the " + whole(h.size->width) + "x" + whole(h.size->height) + " it says";
        }
    }
    if (!h.frames) {
        return "cut short: it has no \"#replay frames\" line, which ends every recording";
    }
    if (*h.frames > limits.maxFrames) {
        return "the replay runs " + std::to_string(*h.frames) + " frames; at most " +
               std::to_string(limits.maxFrames) + " are taken";
    }
    if (!script.events().empty() && script.events().back().frame >= *h.frames) {
        return "edited: an event at frame " + std::to_string(script.events().back().frame) +
               " lies beyond the replay's end (" + std::to_string(*h.frames) + " frames)";
    }
    for (const ScriptEvent& ev : script.events()) {
        if (ev.kind == ScriptEvent::Kind::Dump || ev.kind == ScriptEvent::Kind::Screenshot) {
            return "line " + std::to_string(ev.line) +
                   ": a replay writes no files (no dump or screenshot lines)";
        }
    }
    if (h.ticket && !h.start) {
        return "a \"#replay ticket\" line belongs to the replay of one game, which has a "
               "\"#replay start\" line";
    }
    if (h.daily && !h.start) {
        return "a \"#replay daily\" line belongs to the replay of one game, which has a "
               "\"#replay start\" line";
    }
    if (h.daily && *h.seed != game::dailySeed(*h.daily)) {
        return "edited: it says it plays the daily challenge of " + *h.daily + " (seed " +
               std::to_string(game::dailySeed(*h.daily)) + "), but it plays seed " +
               std::to_string(*h.seed);
    }
    if (h.daily && h.continues) {
        return "a daily game is a fresh game: a \"#replay daily\" line names no lost game it "
               "continues";
    }
    if (h.continues && !h.start) {
        return "a \"#replay continues\" line belongs to the replay of one game, which has a "
               "\"#replay start\" line";
    }
    if (limits.oneGame && !h.start) {
        return "not the replay of one game: it has no \"#replay start\" line (a recording of a "
               "whole run is not taken)";
    }
    return "";
}

std::string readReplay(const std::string& text, const std::string& name, long rules,
                       const ReplayLimits& limits, Script& script) {
    if (text.size() > limits.maxBytes) {
        return "the replay is " + std::to_string(text.size()) + " bytes; at most " +
               std::to_string(limits.maxBytes) + " are taken";
    }
    std::string error;
    if (!script.parse(text, name, error)) return error;
    return checkReplay(script, rules, limits);
}

std::string readReplayFile(const std::string& path, long rules, const ReplayLimits& limits,
                           Script& script) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return path + ": is a folder, not a file";
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + ": cannot read the replay (" + std::strerror(errno) + ")";
    std::string text(limits.maxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return path + ": cannot read the replay (" + std::strerror(errno) + ")";
    if (text.size() > limits.maxBytes) {
        return path + ": longer than " + std::to_string(limits.maxBytes / 1024) + " KiB (" +
               std::to_string(limits.maxBytes) + " bytes), the most a replay holds";
    }
    const std::string wrong = readReplay(text, path, rules, limits, script);
    if (wrong.empty() || wrong.compare(0, path.size() + 1, path + ":") == 0) return wrong;
    return path + ": " + wrong;
}

std::string checkClaim(const ReplayHeader& header, int mode, long score) {
    if (!header.game) return "";
    if (mode < 0) {
        return "it says it ends in a lost game (mode " + std::to_string(header.game->mode) +
               " score " + std::to_string(header.game->score) + "), but no game was lost";
    }
    if (header.game->mode == mode && header.game->score == score) return "";
    return "edited: it says mode " + std::to_string(header.game->mode) + " score " +
           std::to_string(header.game->score) + ", it plays to mode " + std::to_string(mode) +
           " score " + std::to_string(score);
}

}  // namespace runner
