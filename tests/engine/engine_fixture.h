// A small engine on the fake platform with one running scene and a hook to run code inside a
// chosen frame (during its input phase), which is how game code starts things.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/scene_graph/scene.h"
#include "engine/services/trace_event.h"
#include "tests/support/fake_platform.h"

class EngineTest : public ::testing::Test {
protected:
    // Key code the fixture's own key listener answers to.
    static constexpr int kHookKey = 9999;

    EngineTest() {
        auto platform = std::make_unique<testing_support::FakePlatform>();
        platform_ = platform.get();
        engine_ = std::make_unique<engine::Engine>(std::move(platform), engine::EngineDef{});
        engine::KeyListener hook;
        hook.priority = -1000;
        hook.released = [this](int key) {
            if (key != kHookKey || hooks_.empty()) return;
            auto fn = std::move(hooks_.front());
            hooks_.pop_front();
            fn();
        };
        engine_->addKeyListener(std::move(hook));
        engine_->trace().addObserver([this](const engine::TraceEvent& e) { trace_.push_back(e); });
    }

    engine::Scene* run(const std::string& name, bool physics = false) {
        auto scene = engine::Scene::create(*engine_, {name, physics});
        engine::Scene* raw = scene.get();
        engine_->director().runWithScene(std::move(scene));
        return raw;
    }
    engine::Scene* push(const std::string& name) {
        auto scene = engine::Scene::create(*engine_, {name});
        engine::Scene* raw = scene.get();
        engine_->director().pushScene(std::move(scene));
        return raw;
    }
    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_->tick();
    }
    // Runs `fn` in the next tick, during its input phase; returns that frame's number.
    int inNextFrame(std::function<void()> fn) {
        hooks_.push_back(std::move(fn));
        platform_->key(kHookKey);
        const int frame = engine_->frame();
        tick();
        return frame;
    }
    // Trace events named `name`.
    std::vector<engine::TraceEvent> events(const std::string& name) const {
        std::vector<engine::TraceEvent> out;
        for (const auto& e : trace_) {
            if (e.name() == name) out.push_back(e);
        }
        return out;
    }

    testing_support::FakePlatform* platform_ = nullptr;
    std::unique_ptr<engine::Engine> engine_;
    std::deque<std::function<void()>> hooks_;
    std::vector<engine::TraceEvent> trace_;
};
