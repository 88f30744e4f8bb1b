// Carries one-way messages to the app's host side. Each message is one compact JSON text; the
// bridge never waits for an answer and ignores delivery failures. Delivery: a "host" trace event
// always, the log on the desktop, and one line per message in the --host file when given.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class HostBridge {
public:
    using Sink = std::function<void(const std::string& json)>;
    // Adds a receiver for every message from now on.
    void addSink(Sink sink);
    void deliver(const std::string& json);

private:
    std::vector<Sink> sinks_;
};

}  // namespace engine
