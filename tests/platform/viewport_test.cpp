// The fixed-height mapping: visible widths for many screens, pixel <-> design points, and the
// layout kept centred after a resize.
#include "platform/sdl/viewport.h"

#include <gtest/gtest.h>

namespace {

using engine::Size;
using engine::Vec2;
using platform::makeViewport;
using platform::pixelToDesign;

TEST(Viewport, VisibleWidthFollowsTheAspectRoundedUp) {
    struct Case {
        Size pixels;
        float width;
    };
    const Case cases[] = {
        {{750, 1334}, 750},   // the design screen
        {{375, 667}, 750},    // half size
        {{1500, 2668}, 750},  // HiDPI, twice the size
        {{1080, 1920}, 751},  // 750.375 rounds up
        {{1334, 750}, 2373},  // landscape, 2372.74
        {{751, 1335}, 751},   // odd size, 750.44
        {{640, 1136}, 752},   // 751.55
        {{768, 1024}, 1001},  // exactly 1000.5
        {{1125, 2436}, 617},  // tall phone
        {{1, 1334}, 1},       // one pixel wide
        {{0, 0}, 0},          // no screen
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::fixedHeightWidth(c.pixels), c.width)
            << c.pixels.width << "x" << c.pixels.height;
        if (c.pixels.height > 0) {
            EXPECT_FLOAT_EQ(makeViewport(c.pixels).scale, c.pixels.height / 1334.0f);
            EXPECT_EQ(makeViewport(c.pixels).offsetUnits, 0.0f)
                << "the window the layout was made for is drawn without an offset";
        }
    }
}

// For a layout chosen for the window itself, and for layouts chosen at start in a window that
// has since been resized: pixel (origin top-left) -> design (origin bottom-left), and back.
TEST(Viewport, PixelsMapToDesignPointsAndBack) {
    struct Case {
        Size pixels;
        float layoutWidth;  // 0: the window's own
        Vec2 pixel;
        Vec2 design;
    };
    const Case cases[] = {
        // Corners and centre of the design screen.
        {{750, 1334}, 0, {0, 0}, {0, 1334}},
        {{750, 1334}, 0, {750, 1334}, {750, 0}},
        {{750, 1334}, 0, {375, 667}, {375, 667}},
        {{750, 1334}, 0, {0, 1334}, {0, 0}},
        // Half size: one pixel is two units.
        {{375, 667}, 0, {375, 667}, {750, 0}},
        {{375, 667}, 0, {100, 100}, {200, 1134}},
        // HiDPI: two pixels a unit.
        {{1500, 2668}, 0, {750, 1334}, {375, 667}},
        // A wider screen maps x = px / scale with no offset.
        {{1080, 1920}, 0, {1080, 1920}, {750.375f, 0}},
        {{1334, 750}, 0, {667, 375}, {1186.3707f, 667}},
        // Resized wider (layout 750 from the start): white bars of 125 units each side.
        {{1000, 1334}, 750, {125, 0}, {0, 1334}},
        {{1000, 1334}, 750, {500, 667}, {375, 667}},
        {{1000, 1334}, 750, {875, 1334}, {750, 0}},
        // Resized narrower: 75 units cut off each side.
        {{600, 1334}, 750, {0, 667}, {75, 667}},
        {{600, 1334}, 750, {300, 667}, {375, 667}},
        // Resized to half the height: the design height still fills it.
        {{750, 667}, 750, {375, 333.5f}, {375, 667}},
        {{750, 667}, 750, {187.5f, 667}, {0, 0}},
    };
    for (const Case& c : cases) {
        const platform::Viewport v = makeViewport(c.pixels, c.layoutWidth);
        const Vec2 d = pixelToDesign(v, c.pixel);
        SCOPED_TRACE(testing::Message()
                     << c.pixels.width << "x" << c.pixels.height << " layout " << c.layoutWidth
                     << " pixel " << c.pixel.x << "," << c.pixel.y);
        EXPECT_NEAR(d.x, c.design.x, 1e-3);
        EXPECT_NEAR(d.y, c.design.y, 1e-3);
        const Vec2 back = platform::designToPixel(v, c.design);
        EXPECT_NEAR(back.x, c.pixel.x, 1e-3);
        EXPECT_NEAR(back.y, c.pixel.y, 1e-3);
    }
}

}  // namespace
