/*
 * Builds each event as ordered JSON, stamped with the current frame, and passes it to the output
 * and the interested observers. The shorthands shape their fields and go through record(), which
 * asks wants() before building anything and ends in deliver().
 */
#include "engine/services/trace.h"

#include <algorithm>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/services/trace_event.h"

namespace engine {

void Trace::addObserver(Observer observer, std::vector<std::string> events) {
    // This count lets wants() accept an event without searching the name lists.
    if (events.empty()) ++everyEvent_;
    observers_.push_back({std::move(observer), std::move(events)});
}

bool Trace::named(const char* event) const {
    for (const Watcher& w : observers_) {
        for (const std::string& name : w.events)
            if (name == event) return true;
    }
    return false;
}

void Trace::record(const char* event) {
    // The default JSON value is null, not an object, so the event carries just its frame and name.
    if (wants(event)) record(event, nlohmann::ordered_json());
}

void Trace::record(const char* event, const nlohmann::ordered_json& fields) {
    if (!wants(event)) return;
    TraceEvent ev;
    ev.frame = frame_;
    ev.json["frame"] = frame_;
    ev.json["event"] = event;
    if (fields.is_object()) {
        // A field called "frame" or "event" would replace the stamped value.
        for (const auto& [key, value] : fields.items()) ev.json[key] = value;
    }
    deliver(event, ev);
}

void Trace::recordText(const char* event, const char* key, const std::string& value) {
    // The double braces make a one-entry object; a single pair would become an array, which
    // record() does not copy.
    record(event, {{key, value}});
}

void Trace::recordStoreSet(const std::string& key, int value) {
    record("store_set", {{"key", key}, {"value", value}});
}

void Trace::recordTouch(const char* phase, float x, float y) {
    record("touch", {{"phase", phase}, {"x", x}, {"y", y}});
}

// The output comes first, so an event recorded by an observer lands on a line after the one that
// caused it.
void Trace::deliver(const char* name, const TraceEvent& ev) {
    if (out_ != nullptr) {
        // Invalid UTF-8 in a text (a file name, a log line) is replaced, never thrown on.
        *out_ << ev.json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
              << '\n';
        // Flushing per line keeps events from being lost in the stream's buffer if the program
        // crashes.
        out_->flush();
    }
    // Observers may add observers; iterate by index over the ones present now.
    const std::size_t n = observers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::vector<std::string>& events = observers_[i].events;
        if (events.empty() || std::find(events.begin(), events.end(), name) != events.end())
            observers_[i].observer(ev);
    }
}

}  // namespace engine
