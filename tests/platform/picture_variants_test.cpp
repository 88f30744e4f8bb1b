// Pictures drawn at the screen's density: the drawing path draws each sprite from the smallest
// variant of its picture ("p.png", "p@2x.png", "p@3x.png") at least as dense as the target, the
// largest when none is, the 1x file when it has no variants or a variant cannot be read; the
// sprite keeps its size in design units whichever file it is drawn from. Each variant of the
// hand-made pictures has its own colour, so the pixel under a sprite tells which one was drawn.
#include "platform/sdl/picture_variants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/services/log.h"
#include "engine/services/trace.h"
#include "engine/services/trace_event.h"
#include "platform/backends.h"
#include "test_images.h"

namespace {

using testimg::Rgba;

const Rgba kWhite{255, 255, 255, 255};
const Rgba kScaleColour[4] = {{}, {230, 30, 40, 255}, {20, 60, 220, 255}, {46, 204, 113, 255}};

// Which scale's colour `c` is; 0 for none.
int scaleOf(Rgba c) {
    for (int scale = 1; scale <= 3; ++scale) {
        if (testimg::near(c, kScaleColour[scale], 6)) return scale;
    }
    return 0;
}

// Writes picture `name` (10 x 10 units) at each of `scales`, in that scale's colour.
void writePicture(const testimg::TempFolder& folder, const std::string& name,
                  std::initializer_list<int> scales) {
    for (int scale : scales) {
        const int side = 10 * scale;
        const std::string file = folder.file(platform::pictureVariantName(name, scale));
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        ASSERT_TRUE(testimg::writePng(file, side, side, {{0, 0, side, side, kScaleColour[scale]}}));
    }
}

TEST(PictureVariants, NamedWithTheScaleBeforeTheExtension) {
    struct Case {
        const char* name;
        int scale;
        const char* file;
    };
    const Case cases[] = {
        {"tryagain.png", 1, "tryagain.png"},
        {"tryagain.png", 2, "tryagain@2x.png"},
        {"symbols/green.png", 3, "symbols/green@3x.png"},
        {"dir.v2/plain", 2, "dir.v2/plain@2x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::pictureVariantName(c.name, c.scale), c.file) << c.name;
    }
}

TEST(PictureVariants, SpriteIsDrawnFromTheSmallestVariantAsDenseAsTheScreen) {
    testimg::TempFolder folder;
    writePicture(folder, "all.png", {1, 2, 3});
    writePicture(folder, "sub/two.png", {1, 2});
    writePicture(folder, "one.png", {1});
    writePicture(folder, "broken.png", {1});
    std::ofstream(folder.file("broken@2x.png")) << "not a picture";

    struct Sprite {
        const char* name;
        float y;  // design units
    };
    const Sprite sprites[] = {
        {"all.png", 200}, {"sub/two.png", 400}, {"one.png", 600}, {"broken.png", 800}};
    engine::DrawList frame;
    for (const Sprite& s : sprites) {
        engine::DrawCommand c;
        c.kind = engine::DrawCommand::Kind::Sprite;
        c.texture = s.name;
        c.position = {50, s.y};
        c.size = {10, 10};
        frame.commands.push_back(c);
    }

    struct Case {
        float density;  // drawing pixels per design unit
        int all, two, one, broken;
    };
    const Case cases[] = {
        {1.0f, 1, 1, 1, 1}, {1.5f, 2, 2, 1, 1}, {2.0f, 2, 2, 1, 1},
        {2.6f, 3, 2, 1, 1}, {3.0f, 3, 2, 1, 1}, {3.5f, 3, 2, 1, 1},
    };
    engine::Trace trace;
    std::vector<std::string> lines;
    trace.addObserver(
        [&lines](const engine::TraceEvent& e) { lines.push_back(e.json.value("text", "")); });
    engine::Log log{&trace};
    log.setQuiet(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "density " << c.density);
        const engine::Size pixels{std::round(100 * c.density), std::round(1334 * c.density)};
        frame.visibleSize = {100, 1334};
        auto backend = platform::createHeadlessPlatform({pixels});
        backend->attach({&log, folder.path()});
        const std::string png = folder.file("shot.png");
        ASSERT_TRUE(backend->screenshot(frame, png));
        const testimg::Image img(png);
        ASSERT_TRUE(img.ok());
        const float s = pixels.height / 1334.0f;
        auto pixelAt = [&](float x, float y) {
            return img.at(static_cast<int>(x * s), static_cast<int>((1334 - y) * s));
        };
        const int want[] = {c.all, c.two, c.one, c.broken};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(sprites[i].name);
            EXPECT_EQ(scaleOf(pixelAt(50, sprites[i].y)), want[i]);
            // 10 units wide whichever file: drawn inside its box, nothing beyond it.
            EXPECT_EQ(scaleOf(pixelAt(54.5f, sprites[i].y)), want[i]);
            EXPECT_TRUE(testimg::near(pixelAt(55.6f, sprites[i].y), kWhite, 0));
        }
    }
    // The unreadable variant is told once per drawer (once for each of the five dense screens,
    // each drawn by a backend of its own), naming the file.
    int told = 0;
    for (const std::string& line : lines) told += line.find("broken@2x.png") != std::string::npos;
    EXPECT_EQ(told, 5);
}

}  // namespace
