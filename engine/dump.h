// The dump: the scene stack and the running scene's node tree as JSON, for tests and tools.
// {"frame":N,"stack":[...],"universal":{...},"scene":{"layer":NAME,"nodes":[...]}}; each node has
// "type", "tag", "x", "y", "rotation", "scale_x", "scale_y", "z", "visible", "opacity", "color",
// "anchor", "width", "height", "texture" or "text"/"font"/"font_size" where they apply,
// "children", and "body" where a body is attached ("tag", "dynamic", "gravity", "mass",
// "velocity", "velocity_limit", "contact_test_mask").
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>

namespace engine {

class Engine;
class Node;

// What the game shows of its shared state under "universal".
using DumpProvider = std::function<nlohmann::json()>;
// Sets `engine`'s provider of the dump's "universal" object (default none: an empty object).
void setUniversalProvider(Engine& engine, DumpProvider provider);

nlohmann::json dumpNode(const Node& node);
nlohmann::json dumpEngine(Engine& engine);

}  // namespace engine
