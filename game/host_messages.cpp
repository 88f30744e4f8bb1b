/*
 * Builds the JSON text of a message to the host and delivers it, keeping text building apart from
 * sending so the text can be had without a bridge.
 */
#include "game/host_messages.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/services/host_bridge.h"

std::string hostMessageJson(const std::string& name, const std::optional<HostParams>& params) {
    // Keys in the order the host has always seen them: the name first, then the parameters.
    nlohmann::ordered_json message;
    message["calling_method_name"] = name;
    if (params) {
        // Starts as an object because a default-made value is null: present but empty parameters
        // give {}, not null.
        nlohmann::ordered_json members = nlohmann::ordered_json::object();
        for (const auto& [key, value] : *params) members[key] = value;
        message["calling_method_params"] = std::move(members);
    }
    return message.dump();
}

void sendHostMessage(engine::HostBridge& host, const std::string& name,
                     const std::optional<HostParams>& params) {
    host.deliver(hostMessageJson(name, params));
}

std::string hostInt(int value) {
    // The longest 32-bit value, -2147483648, takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    return text;
}
