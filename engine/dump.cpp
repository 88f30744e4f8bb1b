#include "engine/dump.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/physics/physics_body.h"
#include "engine/scene_graph/scene.h"

namespace engine {

void setUniversalProvider(Engine& engine, DumpProvider provider) {
    engine.setUniversalDump(std::move(provider));
}

nlohmann::json dumpNode(const Node& node) {
    // The node's own fields go in first, so a common field of the same name written below replaces
    // it.
    nlohmann::json j;
    // "type" and the fields of the node's kind.
    node.dumpFields(j);
    j["tag"] = node.tag();
    j["x"] = node.position().x;
    j["y"] = node.position().y;
    j["rotation"] = node.rotation();
    j["scale_x"] = node.scaleX();
    j["scale_y"] = node.scaleY();
    j["z"] = node.zOrder();
    j["visible"] = node.visible();
    j["opacity"] = node.opacity();
    j["color"] = {node.color().r, node.color().g, node.color().b};
    j["anchor"] = {node.anchor().x, node.anchor().y};
    j["width"] = node.contentSize().width;
    j["height"] = node.contentSize().height;
    nlohmann::json children = nlohmann::json::array();
    for (const auto& c : node.children()) children.push_back(dumpNode(*c));
    j["children"] = std::move(children);
    // The "body" key is left out altogether for a node without a body, not set to null.
    if (const PhysicsBody* body = node.physicsBody()) {
        nlohmann::json b;
        b["tag"] = body->tag();
        b["dynamic"] = body->isDynamic();
        b["gravity"] = body->isGravityEnabled();
        b["mass"] = body->mass();
        const Vec2 v = body->velocity();
        b["velocity"] = {v.x, v.y};
        // JSON has no number for infinity, so a body without a finite limit shows null.
        if (std::isfinite(body->velocityLimit())) {
            b["velocity_limit"] = body->velocityLimit();
        } else {
            b["velocity_limit"] = nullptr;
        }
        b["contact_test_mask"] = body->contactTestBitmask();
        j["body"] = std::move(b);
    }
    return j;
}

nlohmann::json dumpEngine(Engine& engine) {
    nlohmann::json j;
    j["frame"] = engine.frame();
    j["stack"] = engine.director().stackNames();
    const DumpProvider& universal = engine.universalDump();
    j["universal"] = universal ? universal() : nlohmann::json::object();
    nlohmann::json scene;
    scene["layer"] = "";
    scene["nodes"] = nlohmann::json::array();
    if (const Scene* s = engine.director().runningScene(); s != nullptr && !s->children().empty()) {
        const Node& layer = *s->children().front();
        scene["layer"] = layer.name();
        for (const auto& c : layer.children()) scene["nodes"].push_back(dumpNode(*c));
    }
    j["scene"] = std::move(scene);
    // Only while a note shows, so that runs that change no setting dump as they always did.
    nlohmann::json note =
        engine.notice().dump(engine.pictureFrame(), engine.director().visibleSize().width);
    if (!note.is_null()) j["note"] = std::move(note);
    return j;
}

}  // namespace engine
