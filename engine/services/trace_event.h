// One event of the trace as observers see it (engine/services/trace.h): its frame and the complete
// JSON object written for it. Holds the JSON by value, so this header brings the whole JSON
// library; only code that reads events includes it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

struct TraceEvent {
    int frame = 0;
    // Complete object: {"frame":N,"event":"...", ...fields}, keys in that order.
    nlohmann::ordered_json json;
    // The "event" field ("sound", "push", ...).
    std::string name() const { return json.value("event", ""); }
};

}  // namespace engine
