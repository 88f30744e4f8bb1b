// The event trace: one JSON object per line, each with "frame" and "event", in the order things
// happen. Events: "host" (json), "sound" (file), "log" (text), "store_set" (key, value),
// "store_flush", "push" (scene), "exit", "background", "foreground", "touch" (phase, x, y), and
// whatever else the game records through record() (its typed game events, "game":
// app/game_trace.h). Observers see every event in-process (tests, the long-run check), or only the
// events they name (the replay verifier reads only "push"); the file gets them only when one is
// open. An event that neither the file nor an observer takes is not built. Only the JSON library's
// declarations are seen here; observers that read an event's fields include
// engine/services/trace_event.h.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace engine {

struct TraceEvent;  // engine/services/trace_event.h: what an observer is handed

class Trace {
public:
    using Observer = std::function<void(const TraceEvent&)>;

    // Writes every event from now on to `out` (not owned; must outlive the trace), one line each.
    void setOutput(std::ostream* out) { out_ = out; }
    // Hands `observer` every event from now on; with `events` (names such as "push"), only
    // those events. Default: every event.
    void addObserver(Observer observer, std::vector<std::string> events = {});
    // Whether any event is taken (a file or an observer).
    bool active() const { return out_ != nullptr || !observers_.empty(); }
    // Whether an event named `event` is taken: the file, an observer of every event, or one that
    // names it.
    bool wants(const char* event) const {
        return out_ != nullptr || everyEvent_ > 0 || (!observers_.empty() && named(event));
    }

    // The frame number stamped on events: the engine sets it at the start of each frame.
    void setFrame(int frame) { frame_ = frame; }
    int frame() const { return frame_; }

    // Records `event` with extra `fields` (a JSON object), kept in their order after "frame" and
    // "event". Does nothing (builds nothing) while inactive. Each line is flushed.
    void record(const char* event);
    void record(const char* event, const nlohmann::ordered_json& fields);

    // Shorthands for the game's events; each costs a test or two while no one takes them.
    void host(const std::string& json) {
        if (wants("host")) recordText("host", "json", json);
    }
    void sound(const std::string& file) {
        if (wants("sound")) recordText("sound", "file", file);
    }
    void log(const std::string& text) {
        if (wants("log")) recordText("log", "text", text);
    }
    void storeSet(const std::string& key, int value) {
        if (wants("store_set")) recordStoreSet(key, value);
    }
    void storeFlush() { record("store_flush"); }
    void push(const std::string& scene) {
        if (wants("push")) recordText("push", "scene", scene);
    }
    void touch(const char* phase, float x, float y) {
        if (wants("touch")) recordTouch(phase, x, y);
    }

private:
    void recordText(const char* event, const char* key, const std::string& value);
    void recordStoreSet(const std::string& key, int value);
    void recordTouch(const char* phase, float x, float y);
    void deliver(const char* name, const TraceEvent& event);
    // Whether an observer names `event`.
    bool named(const char* event) const;

    struct Watcher {
        Observer observer;
        std::vector<std::string> events;  // empty: every event
    };
    std::ostream* out_ = nullptr;
    std::vector<Watcher> observers_;
    int everyEvent_ = 0;  // observers of every event
    int frame_ = 0;
};

}  // namespace engine
