// One-way messages to the app's host side. Each call sends one compact JSON object:
// {"calling_method_name":NAME} or, with parameters, {"calling_method_name":NAME,
// "calling_method_params":{KEY:VALUE,...}} where every value is a string. Fire and forget.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace engine {
class HostBridge;
}

using HostParams = std::map<std::string, std::string>;

// Delivers the message to `host` (an engine's host bridge: `engine.host()`), which traces it and
// hands it to its sinks and the platform's host.
void sendHostMessage(engine::HostBridge& host, const std::string& name,
                     const std::optional<HostParams>& params = {});

// The JSON text sendHostMessage delivers, for tests.
std::string hostMessageJson(const std::string& name, const std::optional<HostParams>& params);

// An integer written as the host expects it ("%i").
std::string hostInt(int value);
