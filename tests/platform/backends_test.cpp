// The backend table: exactly the backends this build has (TILT_BACKEND_NAMES, from
// platform/CMakeLists.txt), what each row answers, how the program's choice goes through it, and
// the template backend standing in for a new platform under the real game and the runner.
#include "platform/backends.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "app/game_app.h"
#include "engine/dump.h"
#include "engine/engine.h"
#include "game/game.h"
#include "runner/run.h"

namespace {

// The rows this build must have: the backend folders it built.
std::set<std::string> builtBackends() {
    // Names are split on whitespace, so runs of spaces add nothing, and an empty list gives an
    // empty set.
    std::istringstream names(TILT_BACKEND_NAMES);
    std::set<std::string> out;
    for (std::string name; names >> name;) out.insert(name);
    return out;
}

TEST(Backends, EachRowIsNamedOnceAndHeadlessAlwaysOpens) {
    std::set<std::string> names;
    for (const platform::Backend& row : platform::backends()) {
        // insert answers second as false when the name is already in the set, which is how a
        // repeated row is caught.
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " listed twice";
        ASSERT_NE(row.canOpen, nullptr) << row.name;
        ASSERT_NE(row.create, nullptr) << row.name;
    }
    // Comparing whole sets fails both ways: for a backend built but not listed, and for a row
    // whose backend was not built.
    EXPECT_EQ(names, builtBackends()) << "the table lists exactly the backends built";
    EXPECT_EQ(names.count("headless"), 1u);

    struct Case {
        engine::Size asked, expected;
    };
    // A size of 0 by 0 stands for no request and comes back as 750 by 1334; a real size comes back
    // unchanged.
    for (const Case& c : {Case{{0, 0}, {750, 1334}}, Case{{1080, 1920}, {1080, 1920}}}) {
        std::string error;
        platform::OpenedBackend opened = platform::openBackend(false, {c.asked}, error);
        ASSERT_NE(opened.platform, nullptr) << error;
        ASSERT_NE(opened.row, nullptr);
        EXPECT_STREQ(opened.row->name, "headless");
        EXPECT_FALSE(opened.row->interactive);
        EXPECT_STREQ(opened.platform->name(), opened.row->name);
        EXPECT_EQ(opened.platform->screenPixels().width, c.expected.width);
        EXPECT_EQ(opened.platform->screenPixels().height, c.expected.height);
    }
}

TEST(Backends, TheTemplateNeverOpensButRunsTheGameBlind) {
    if (builtBackends().count("template") == 0) GTEST_SKIP() << "built without the template";
    const platform::Backend* row = nullptr;
    for (const platform::Backend& r : platform::backends()) {
        if (std::string(r.name) == "template") row = &r;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->canOpen()) << "no run may pick the template";

    std::string error;
    auto backend = row->create({}, error);
    ASSERT_NE(backend, nullptr) << error;
    EXPECT_STREQ(backend->name(), row->name);

    {
        game::Game game;
        engine::EngineDef def;
        def.seed = 1;
        engine::Engine engine(std::move(backend), def);
        engine.log().setQuiet(true);
        GameApp app(game);
        ASSERT_TRUE(engine.launch(&app));
        runner::RunPlan plan;
        plan.frames = 90;
        runner::Runner run(engine, std::move(plan));
        int steps = 0;
        while (run.step()) ++steps;
        EXPECT_EQ(run.frame(), 90);
        EXPECT_EQ(steps + 1, 90) << "one frame due on each wait";
        EXPECT_EQ(run.finish(), 0);
        EXPECT_EQ(engine::dumpEngine(engine)["stack"], nlohmann::json::array({"IntroScene"}));
    }
}

}  // namespace
