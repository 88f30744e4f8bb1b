/*
 * Hands each message on within the caller's own call, sinks in the order they were added, so a
 * sink that throws keeps later sinks and the platform from getting it.
 */
#include "engine/services/host_bridge.h"

#include <utility>

#include "engine/platform.h"
#include "engine/services/trace.h"

namespace engine {

void HostBridge::addSink(Sink sink) {
    sinks_.push_back(std::move(sink));
}

void HostBridge::answerOnPlatform(Platform& platform, const Store& saved) {
    platform_ = &platform;
    saved_ = &saved;
}

void HostBridge::deliver(const std::string& json) {
    trace_.host(json);
    for (const Sink& sink : sinks_) sink(json);
    if (platform_ != nullptr && saved_ != nullptr) platform_->hostMessage(json, *saved_);
}

}  // namespace engine
