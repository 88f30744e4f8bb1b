// Carries one-way messages to the app's host side. Each message is one compact JSON text; the
// bridge never waits for an answer and ignores delivery failures. Delivery, in this order: a
// "host" trace event always, the sinks (the log on the desktop, one line per message in the
// --host file when given), then the platform's own host (Platform::hostMessage, with the store).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Platform;
class Store;
class Trace;

class HostBridge {
public:
    using Sink = std::function<void(const std::string& json)>;
    // Every message becomes a "host" event in `trace` (not owned; must outlive the bridge).
    explicit HostBridge(Trace& trace) : trace_(trace) {}
    // Adds a receiver for every message from now on.
    void addSink(Sink sink);
    // After the sinks, every message also goes to `platform`'s own host (Platform::hostMessage)
    // with `saved`, the saved records (neither owned; both must outlive the bridge).
    void answerOnPlatform(Platform& platform, const Store& saved);
    void deliver(const std::string& json);

private:
    Trace& trace_;
    Platform* platform_ = nullptr;
    const Store* saved_ = nullptr;
    std::vector<Sink> sinks_;
};

}  // namespace engine
