#include "engine/trace.h"

#include <utility>

namespace engine {

void Trace::addObserver(Observer observer) {
    observers_.push_back(std::move(observer));
}

void Trace::record(const char* event, nlohmann::ordered_json fields) {
    if (!active()) return;
    TraceEvent ev;
    ev.frame = frame_;
    ev.json["frame"] = frame_;
    ev.json["event"] = event;
    if (fields.is_object()) {
        for (auto& [key, value] : fields.items()) ev.json[key] = std::move(value);
    }
    if (out_ != nullptr) {
        // Invalid UTF-8 in a text (a file name, a log line) is replaced, never thrown on.
        *out_ << ev.json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
              << '\n';
        out_->flush();
    }
    // Observers may add observers; iterate by index over the ones present now.
    const std::size_t n = observers_.size();
    for (std::size_t i = 0; i < n; ++i) observers_[i](ev);
}

}  // namespace engine
