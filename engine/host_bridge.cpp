/*
 * Records each message in the trace first, then hands it to the sinks in the order added.
 */
#include "engine/host_bridge.h"

#include <utility>

#include "engine/trace.h"

namespace engine {

void HostBridge::addSink(Sink sink) {
    sinks_.push_back(std::move(sink));
}

void HostBridge::deliver(const std::string& json) {
    trace_.host(json);
    for (const Sink& sink : sinks_) sink(json);
}

}  // namespace engine
