// The shape cache: loading a shape file, handing out new bodies with the file's polygons,
// material and filter bits, and one log line naming file, body and problem for each failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/physics_impl.h"
#include "engine/services/trace_event.h"
#include "tests/physics/physics_env.h"

using engine::PhysicsBody;
using engine::ShapeCache;
using engine::TraceEvent;

namespace fs = std::filesystem;

namespace {

// A fresh folder of asset files for one test, with an engine that reads from it and records
// its log lines.
class ShapeFiles : public testing::Test {
protected:
    // The folder name joins the process id and the test name, so tests running in parallel do not
    // share files. The comma expression creates the folder before the engine that reads from it is
    // constructed.
    ShapeFiles()
        : dir_(fs::temp_directory_path() /
               ("tilt-shapes-" + std::to_string(getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name())),
          engine_((fs::create_directories(dir_ / "physics"),
                   std::make_unique<testing_support::FakePlatform>()),
                  physics_test::engineDef(dir_.string())) {
        engine_.log().setQuiet(true);
        // Log lines are collected from the trace's "log" events. The observer is added in the
        // constructor's body, when logs_ already exists.
        engine_.trace().addObserver([this](const TraceEvent& e) {
            if (e.name() == "log") logs_.push_back(e.json.value("text", ""));
        });
    }
    ~ShapeFiles() override { fs::remove_all(dir_); }

    void write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the cache reads it. An existing file is replaced, and binary mode keeps the bytes
        // as given.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

    ShapeCache& cache() { return engine_.shapes(); }

    // Must stay declared before engine_, whose initializer uses this path.
    fs::path dir_;
    engine::Engine engine_;
    std::vector<std::string> logs_;
};

std::string plist(const std::string& bodies) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<plist version=\"1.0\"><dict>\n"
           "  <key>format</key><integer>1</integer>\n"
           "  <key>bodies</key><dict>\n" +
           bodies + "  </dict>\n</dict></plist>\n";
}

// Coordinates are passed as text so that tests can also write what is no usable number, such as
// "x1", "nan" or "1e39".
std::string polygon(const std::vector<std::pair<std::string, std::string>>& points) {
    std::string out = "<array>";
    for (const auto& [x, y] : points)
        out += "<array><real>" + x + "</real><real>" + y + "</real></array>";
    return out + "</array>";
}

// A quadrilateral side like a heptagon's, shifted by `k` so every body differs.
std::string side(int k) {
    const std::string x0 = std::to_string(-100 - k), x1 = std::to_string(100 + k);
    return polygon({{x0, "-290"}, {x1, "-290"}, {"80", "-250"}, {"-80", "-250"}});
}

// Keys must come as complete lines with their own indentation and line end, while several polygons
// are simply joined into one string.
std::string body(const std::string& name, const std::string& keys, const std::string& polys) {
    return "    <key>" + name + "</key><dict>\n" + keys + "      <key>polygons</key><array>" +
           polys + "</array>\n    </dict>\n";
}

// Reads the corners back from Chipmunk, so it shows what the physics uses rather than what the
// file said. The shape must be a polygon; an index past the end throws.
std::vector<cpVect> vertices(const PhysicsBody& b, std::size_t shape) {
    cpShape* s = b.impl()->shapes.at(shape).shape;
    std::vector<cpVect> out;
    for (int i = 0; i < cpPolyShapeGetCount(s); ++i) out.push_back(cpPolyShapeGetVert(s, i));
    return out;
}

TEST_F(ShapeFiles, LoadsSevenBodiesAndHandsOutNewOnesEachTime) {
    std::string bodies;
    const char* names[] = {"heptagon",  "heptagon2", "heptagon3", "heptagon4",
                           "heptagon5", "heptagon6", "heptagon7"};
    // Most bodies rely on the defaults. The third sets the material and filter keys, the fifth a
    // mass, and the seventh has two polygons.
    for (int k = 0; k < 7; ++k) {
        std::string keys;
        if (k == 2) {
            // Whole numbers and reals are both accepted for the material, as friction is written
            // as an integer here. The collision value is the largest 32-bit number, so it must not
            // pass through a signed 32-bit type.
            keys =
                "      <key>density</key><real>0.2</real>\n"
                "      <key>restitution</key><real>0.25</real>\n"
                "      <key>friction</key><integer>1</integer>\n"
                "      <key>category</key><integer>6</integer>\n"
                "      <key>collision</key><integer>4294967295</integer>\n"
                "      <key>contact_test</key><integer>3</integer>\n";
        }
        if (k == 4) keys = "      <key>mass</key><real>2.5</real>\n";
        std::string polys = side(k);
        // These corners run clockwise, unlike those from side(), so the load must accept either
        // winding.
        if (k == 6) polys += polygon({{"0", "0"}, {"0", "10"}, {"10", "10"}, {"10", "0"}});
        bodies += body(names[k], keys, polys);
    }
    write("physics/multiple.plist", plist(bodies));

    ASSERT_TRUE(cache().addShapesWithFile("physics/multiple.plist"));
    EXPECT_TRUE(logs_.empty());
    EXPECT_EQ(cache().names(), std::vector<std::string>(std::begin(names), std::end(names)));

    auto first = cache().createBody("heptagon");
    auto again = cache().createBody("heptagon");
    ASSERT_TRUE(first && again);
    EXPECT_NE(first.get(), again.get());
    // A new body belongs to no node until one is given it with setPhysicsBody.
    EXPECT_EQ(first->node(), nullptr);
    EXPECT_NE(first->impl()->body, again->impl()->body) << "bodies are never shared";

    // The polygon as written, in units relative to the anchor (Chipmunk keeps it wound
    // counter-clockwise; the trapezoid is 200 wide below, 160 above, 40 high).
    std::set<std::pair<double, double>> pts;
    // A set ignores which corner comes first. Exact comparison works because these whole numbers
    // have exact float and double forms.
    for (cpVect v : vertices(*first, 0)) pts.insert({v.x, v.y});
    EXPECT_EQ(pts, (std::set<std::pair<double, double>>{
                       {-100, -290}, {100, -290}, {80, -250}, {-80, -250}}));

    // Defaults: material 0.1 / 0.5 / 0.5, all bits, no contact test, mass from the area.
    EXPECT_FLOAT_EQ(first->mass(), 0.1f * (200.0f + 160.0f) / 2.0f * 40.0f);
    cpShape* s = first->impl()->shapes[0].shape;
    EXPECT_DOUBLE_EQ(cpShapeGetElasticity(s), 0.5);
    EXPECT_DOUBLE_EQ(cpShapeGetFriction(s), 0.5);
    EXPECT_EQ(first->categoryBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(first->collisionBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(first->contactTestBitmask(), 0u);

    auto third = cache().createBody("heptagon3");
    ASSERT_TRUE(third);
    cpShape* s3 = third->impl()->shapes[0].shape;
    EXPECT_DOUBLE_EQ(cpShapeGetElasticity(s3), 0.25);
    EXPECT_DOUBLE_EQ(cpShapeGetFriction(s3), 1.0);
    EXPECT_EQ(third->categoryBitmask(), 6u);
    // The category has to reach Chipmunk's own filter as well as the body's accessor, because the
    // filter is what the shape carries into the simulation.
    EXPECT_EQ(cpShapeGetFilter(s3).categories, 6u);
    EXPECT_EQ(third->contactTestBitmask(), 3u);
    // Density times area: 0.2 * 7280 = 1456. The tolerance allows for float rounding.
    EXPECT_NEAR(third->mass(), 0.2f * (204.0f + 160.0f) / 2.0f * 40.0f, 1e-2);

    // A mass in the file wins over the density: from its area this body would weigh 0.1 * 7360 =
    // 736.
    EXPECT_FLOAT_EQ(cache().createBody("heptagon5")->mass(), 2.5f);
    // Each polygon becomes a shape of its own on the same body.
    EXPECT_EQ(cache().createBody("heptagon7")->impl()->shapes.size(), 2u);
}

TEST_F(ShapeFiles, EachFailureLogsOneLineAndGivesNothing) {
    const std::string good = body("heptagon", "", side(0));
    struct Case {
        const char* name;
        std::string text;  // empty: no file at all
        std::string body;  // the body the test then asks for
        std::vector<std::string> logged;
        // The result expected from the load. It is false as soon as one body in the file is bad,
        // even though the good ones can still be created.
        bool loads;
        bool goodBodyLoads;  // the file's other, good body is still handed out
    };
    // Each broken text below puts the good body first and one faulty "heptagon2" after it, so a
    // case shows both the refusal and that the fault does not spread.
    const std::string bad2 =
        plist(good + body("heptagon2", "", polygon({{"0", "0"}, {"10", "0"}})));
    // The bad value is in the second point. Messages count polygons and points from 1, hence
    // "polygon 1, point 2".
    const std::string badNumber =
        plist(good + body("heptagon2", "", polygon({{"0", "0"}, {"10", "x1"}, {"10", "10"}})));
    // The corner (2, 2) lies inside the triangle of the other three, so the outline turns the
    // other way there.
    const std::string concave = plist(
        good + body("heptagon2", "", polygon({{"0", "0"}, {"10", "0"}, {"2", "2"}, {"0", "10"}})));
    // All five corners of this star turn the same way, so a check of turn directions alone would
    // accept it. The outline goes round twice and crosses itself, and this has to be noticed
    // separately.
    const std::string star =
        plist(good +
              body("heptagon2", "",
                   polygon({{"0", "10"}, {"6", "-8"}, {"-9.5", "3"}, {"9.5", "3"}, {"-6", "-8"}})));
    const std::string noPolys = plist(good + "    <key>heptagon2</key><dict></dict>\n");
    // A bitmask is an unsigned 32-bit value, so -1 is refused instead of wrapping round to all
    // bits.
    const std::string badMask = plist(
        good + body("heptagon2", "      <key>category</key><integer>-1</integer>\n", side(1)));
    // The first 150 characters end right after the name "heptagon", before its closing key tag. A
    // change to the text that plist() writes moves the cut, so the number must then be checked
    // again.
    const std::string malformed = plist(good).substr(0, 150);  // cut inside an element
    // Numbers a float cannot hold, or that would make the area, mass or moment endless.
    auto withKey = [&](const std::string& key, const std::string& value) {
        // The polygon from side(1) is valid, which leaves the given key as the only fault.
        return plist(good + body("heptagon2",
                                 "      <key>" + key + "</key><real>" + value + "</real>\n",
                                 side(1)));
    };
    // Replaces the second corner of a square. A value of 1e39 is a valid double but above the
    // largest float, about 3.4e38, while -20000 fits a float and only breaks the limit of 10000
    // units.
    auto withPoint = [&](const std::string& x, const std::string& y) {
        return plist(
            good + body("heptagon2", "", polygon({{"0", "0"}, {x, y}, {"10", "10"}, {"0", "10"}})));
    };
    // The missing and malformed files ask for "heptagon" itself, as nothing can be taken from
    // them. They run before any case that loads that name, so the result does not depend on what a
    // failed reload does with bodies loaded earlier.
    const Case cases[] = {
        {"missing file", "", "heptagon", {"physics/multiple.plist", "cannot read"}, false, false},
        {"malformed XML",
         malformed,
         "heptagon",
         {"physics/multiple.plist", "XML parse error at offset"},
         false,
         false},
        {"unknown name",
         plist(good),
         "heptagon9",
         {"physics/multiple.plist", "unknown body heptagon9"},
         true,
         true},
        {"polygon of two points",
         bad2,
         "heptagon2",
         {"physics/multiple.plist", "body heptagon2", "polygon 1 has 2 points"},
         false,
         true},
        {"non-numeric coordinate",
         badNumber,
         "heptagon2",
         {"body heptagon2", "polygon 1, point 2 is not an <array> of two numbers"},
         false,
         true},
        {"concave polygon",
         concave,
         "heptagon2",
         {"body heptagon2", "polygon 1 is not convex"},
         false,
         true},
        {"self-crossing star",
         star,
         "heptagon2",
         {"body heptagon2", "polygon 1 is not convex"},
         false,
         true},
        {"no polygons",
         noPolys,
         "heptagon2",
         {"body heptagon2", "missing key 'polygons'"},
         false,
         true},
        {"negative bitmask",
         badMask,
         "heptagon2",
         {"body heptagon2", "key 'category'"},
         false,
         true},
        {"huge density",
         withKey("density", "1e50"),
         "heptagon2",
         {"body heptagon2", "key 'density' must be a number from 0 to 1000"},
         false,
         true},
        {"huge mass",
         withKey("mass", "1e39"),
         "heptagon2",
         {"body heptagon2", "key 'mass' must be a number above 0 up to 1e+06"},
         false,
         true},
        {"huge restitution",
         withKey("restitution", "1e30"),
         "heptagon2",
         {"body heptagon2", "key 'restitution'"},
         false,
         true},
        {"huge friction",
         withKey("friction", "1e30"),
         "heptagon2",
         {"key 'friction'"},
         false,
         true},
        {"density written as inf",
         withKey("density", "inf"),
         "heptagon2",
         {"key 'density'"},
         false,
         true},
        {"coordinate past a float",
         withPoint("1e39", "0"),
         "heptagon2",
         {"body heptagon2", "polygon 1, point 2 lies beyond 10000 units of the anchor"},
         false,
         true},
        {"coordinate far off",
         withPoint("10", "-20000"),
         "heptagon2",
         {"polygon 1, point 2 lies beyond 10000 units"},
         false,
         true},
        {"infinite coordinate",
         withPoint("inf", "0"),
         "heptagon2",
         {"polygon 1, point 2 is not an <array> of two numbers"},
         false,
         true},
        {"coordinate not a number",
         withPoint("10", "nan"),
         "heptagon2",
         {"polygon 1, point 2 is not an <array> of two numbers"},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path and one cache. Removing the file first means that a case with
        // empty text really finds none, rather than the text of the case before.
        fs::remove(dir_ / "physics/multiple.plist");
        if (!c.text.empty()) write("physics/multiple.plist", c.text);
        logs_.clear();
        EXPECT_EQ(cache().addShapesWithFile("physics/multiple.plist"), c.loads);
        // A copy, because logs_ is cleared before the body is requested. This keeps the lines of
        // the load apart from those of the request.
        const std::vector<std::string> fromLoad = logs_;
        logs_.clear();
        EXPECT_EQ(cache().createBody(c.body), nullptr);
        // One line from the step that failed: the load, or else the request for the body.
        const std::vector<std::string>& lines = c.loads ? logs_ : fromLoad;
        if (c.loads) {
            EXPECT_TRUE(fromLoad.empty());
        }
        // Stops the test if the count is wrong, since the loop below reads the first line.
        ASSERT_EQ(lines.size(), 1u);
        for (const std::string& part : c.logged)
            EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0] << " lacks " << part;
        if (c.goodBodyLoads) {
            logs_.clear();
            // Asked for again after the failed request, to show that the file's good body is still
            // there and is handed out without a log line.
            EXPECT_NE(cache().createBody("heptagon"), nullptr) << "the good body still loads";
            EXPECT_TRUE(logs_.empty());
        }
    }
}

// At the very bounds a body still loads, and a ball bouncing on it in a world stays finite; the
// same text loads from memory as from a file, under the name it is given.
TEST_F(ShapeFiles, BodiesAtTheBoundsLoadFromTextAndStayFinite) {
    // The limits themselves are allowed: corners at exactly 10000 units, density 1000 and mass
    // 1e6. The wide body has an area of 20000 * 1000 = 2e7 and so a mass of 2e10, which a float
    // holds easily.
    const std::string text =
        plist(body("wide",
                   "      <key>density</key><real>1000</real>\n"
                   "      <key>restitution</key><real>10</real>\n"
                   "      <key>friction</key><real>100</real>\n",
                   polygon({{"-10000", "-10000"},
                            {"10000", "-10000"},
                            {"10000", "-9000"},
                            {"-10000", "-9000"}})) +
              body("heavy", "      <key>mass</key><real>1e6</real>\n", side(0)));
    ASSERT_TRUE(cache().loadText(text, "bounds.plist"));
    EXPECT_TRUE(logs_.empty());
    // Names come in the order of the file, not sorted: "wide" stands before "heavy".
    EXPECT_EQ(cache().names(), (std::vector<std::string>{"wide", "heavy"}));
    EXPECT_FLOAT_EQ(cache().createBody("heavy")->mass(), 1e6f);

    // Unknown names are reported under the text's name.
    logs_.clear();
    EXPECT_EQ(cache().createBody("heptagon"), nullptr);
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_EQ(logs_[0], "shape file bounds.plist: unknown body heptagon");

    // This world has an engine of its own, so the body is created by one engine's cache and used
    // in another's scene.
    physics_test::World w;
    auto wide = cache().createBody("wide");
    ASSERT_TRUE(wide);
    EXPECT_TRUE(std::isfinite(wide->mass()));
    engine::Node* wall = w.add(std::move(wide), {0.0f, 0.0f});
    wall->physicsBody()->setGravityEnable(false);
    wall->physicsBody()->setDynamic(false);
    // The wide body's top face is at y = -9000 and the ball's lowest point at -8930, so the ball
    // falls 70 units before it touches.
    engine::Node* ball = w.add(engine::PhysicsBody::circle(30.0f), {0.0f, -8900.0f});
    ball->physicsBody()->setVelocityLimit(850.0f);
    for (int frame = 0; frame < 120; ++frame) {
        // One degree more per frame, starting from 0. The face is about 9000 units from the node
        // it turns about, so the surface near the ball moves roughly 157 units per frame, a hard
        // push combined with the highest restitution.
        wall->setRotation(static_cast<float>(frame));
        w.steps(1);
    }
    // Checks for both infinity and NaN, either of which would stay in the position once it got
    // there.
    EXPECT_TRUE(std::isfinite(ball->position().x) && std::isfinite(ball->position().y));
}

}  // namespace
