// Carries one-way messages to the app's host side. Each message is one compact JSON text; the
// bridge never waits for an answer and ignores delivery failures. Delivery: a "host" trace event
// always, the log on the desktop, and one line per message in the --host file when given.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Trace;

class HostBridge {
public:
    using Sink = std::function<void(const std::string& json)>;
    // Every message becomes a "host" event in `trace` (not owned; must outlive the bridge).
    explicit HostBridge(Trace& trace) : trace_(trace) {}
    // Adds a receiver for every message from now on.
    void addSink(Sink sink);
    void deliver(const std::string& json);

private:
    Trace& trace_;
    std::vector<Sink> sinks_;
};

}  // namespace engine
