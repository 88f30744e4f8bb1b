#include "engine/host_bridge.h"

#include <utility>

#include "engine/engine.h"

namespace engine {

void HostBridge::addSink(Sink sink) {
    sinks_.push_back(std::move(sink));
}

void HostBridge::deliver(const std::string& json) {
    if (Engine::exists()) Engine::current().trace().host(json);
    for (const Sink& sink : sinks_) sink(json);
}

}  // namespace engine
