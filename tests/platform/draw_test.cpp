// The one drawing path, checked on pixels: a hand-made frame rendered by the headless backend to
// PNG at several pixel sizes (fill, a rotated asymmetric sprite, colour and alpha mods, a
// label), and the label texture cache driven directly on a software renderer. Pictures and fonts
// are asset names, read from the drawer's asset folder.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "platform/backend_link.h"
#include "platform/backends.h"
#include "platform/posix/asset_folder.h"
#include "platform/sdl/sdl_assets.h"
#include "platform/sdl/sdl_draw.h"
#include "test_images.h"

namespace {

using testimg::Rgba;

const std::string kFont = "Avenir-Black.ttf";
const Rgba kWhite{255, 255, 255, 255};
const Rgba kRed{230, 30, 40, 255};
const Rgba kBlue{20, 60, 220, 255};
const Rgba kGreen{46, 204, 113, 255};

engine::DrawCommand sprite(const std::string& file, engine::Vec2 at, engine::Size size) {
    engine::DrawCommand c;
    c.kind = engine::DrawCommand::Kind::Sprite;
    c.texture = file;
    c.position = at;
    c.size = size;
    return c;
}

engine::DrawCommand label(const std::string& text, float fontSize, engine::Vec2 at) {
    engine::DrawCommand c;
    c.kind = engine::DrawCommand::Kind::Label;
    c.font = kFont;
    c.text = text;
    c.fontSize = fontSize;
    c.position = at;
    c.color = {80, 80, 80};
    const platform::AssetFolder assets(TILT_ASSETS_DIR);
    platform::AssetReader reader(assets);
    reader.measureText(kFont, fontSize, text, c.size);
    return c;
}

class DrawTest : public testing::Test {
protected:
    void SetUp() override {
        // 40 x 20: left half red, right half blue, so a turn and the anchor show.
        ASSERT_TRUE(testimg::writePng(folder.file(half), 40, 20,
                                      {{0, 0, 20, 20, kRed}, {20, 0, 20, 20, kBlue}}));
        ASSERT_TRUE(testimg::writePng(folder.file(green), 60, 60, {{0, 0, 60, 60, kGreen}}));
        ASSERT_TRUE(testimg::writePng(folder.file(white), 40, 40, {{0, 0, 40, 40, kWhite}}));
        std::filesystem::copy_file(std::string(TILT_ASSETS_DIR) + "/" + kFont, folder.file(kFont));

        frame.visibleSize = {750, 1334};
        engine::DrawCommand fill;
        fill.kind = engine::DrawCommand::Kind::Fill;
        fill.fill = {255, 255, 255, 255};
        frame.commands.push_back(fill);
        // Anchored at its left middle, twice its size, turned a quarter clockwise: it now hangs
        // down from the anchor, red half first.
        engine::DrawCommand turned = sprite(half, {300, 900}, {40, 20});
        turned.anchor = {0.0f, 0.5f};
        turned.scaleX = turned.scaleY = 2.0f;
        turned.rotation = 90.0f;
        frame.commands.push_back(turned);
        frame.commands.push_back(sprite(green, {600, 300}, {60, 60}));
        engine::DrawCommand tinted = sprite(white, {150, 300}, {40, 40});
        tinted.color = {0, 0, 255};
        tinted.opacity = 128;
        frame.commands.push_back(tinted);
        frame.commands.push_back(label("Hg", 100, {375, 150}));
    }

    // Renders `frame` headless at `pixels`, its assets from the folder, and reads the PNG back.
    std::unique_ptr<testimg::Image> shoot(engine::Size pixels) {
        auto backend = platform::createHeadlessPlatform({pixels});
        backend->attach({nullptr, folder.path()});
        const std::string png = folder.file("shot.png");
        EXPECT_TRUE(backend->screenshot(frame, png));
        return std::make_unique<testimg::Image>(png);
    }

    testimg::TempFolder folder;
    std::string half = "half.png";
    std::string green = "green.png";
    std::string white = "white.png";
    engine::DrawList frame;
};

// Dark (ink) pixels of the label's area: their bounding box height and darkest value.
struct Ink {
    int top = 1 << 30, bottom = -1, darkest = 255, colourful = 0;
};
Ink inkIn(const testimg::Image& img, int x0, int y0, int x1, int y1) {
    Ink ink;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgba c = img.at(x, y);
            if (c.r < 200) {
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
            ink.darkest = std::min(ink.darkest, c.r);
            if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 6) ++ink.colourful;
        }
    }
    return ink;
}

TEST_F(DrawTest, FrameDrawsTheSameAtEveryPixelSize) {
    struct Probe {
        const char* what;
        engine::Vec2 design;
        Rgba colour;
        int tolerance;
    };
    const Probe probes[] = {
        {"background", {20, 1310}, kWhite, 0},
        {"background", {730, 20}, kWhite, 0},
        {"turned sprite, red half below the anchor", {300, 880}, kRed, 8},
        {"turned sprite, blue half further down", {300, 840}, kBlue, 8},
        {"nothing above the anchor (a counter-clockwise turn)", {300, 920}, kWhite, 8},
        {"nothing right of the anchor (no turn)", {360, 900}, kWhite, 8},
        {"sprite", {600, 300}, kGreen, 4},
        {"sprite edge", {640, 300}, kWhite, 4},
        {"tinted half-transparent sprite", {150, 300}, {127, 127, 255, 255}, 6},
    };
    for (const engine::Size pixels : {engine::Size{750, 1334}, engine::Size{375, 667}}) {
        SCOPED_TRACE(testing::Message() << pixels.width << "x" << pixels.height);
        auto img = shoot(pixels);
        ASSERT_TRUE(img->ok());
        ASSERT_EQ(img->width(), static_cast<int>(pixels.width));
        const float s = pixels.height / 1334.0f;
        for (const Probe& p : probes) {
            const Rgba got = img->at(static_cast<int>(p.design.x * s),
                                     static_cast<int>((1334 - p.design.y) * s));
            EXPECT_TRUE(testimg::near(got, p.colour, p.tolerance))
                << p.what << ": " << testimg::str(got) << " want " << testimg::str(p.colour);
        }
    }
}

TEST_F(DrawTest, LabelIsDrawnInItsColourAtTheRealPixelSize) {
    int heights[2] = {0, 0};
    int i = 0;
    for (const engine::Size pixels : {engine::Size{750, 1334}, engine::Size{375, 667}}) {
        SCOPED_TRACE(testing::Message() << pixels.width << "x" << pixels.height);
        auto img = shoot(pixels);
        const float s = pixels.height / 1334.0f;
        // The label's box: centred on (375, 150), measured 100-unit text.
        const Ink ink = inkIn(*img, static_cast<int>(300 * s), static_cast<int>(1110 * s),
                              static_cast<int>(450 * s), static_cast<int>(1260 * s));
        ASSERT_GE(ink.bottom, 0) << "no text drawn";
        EXPECT_NEAR(ink.darkest, 80, 10) << "text in the command's colour";
        EXPECT_EQ(ink.colourful, 0) << "grey text has no coloured pixels";
        heights[i++] = ink.bottom - ink.top + 1;
        // Nothing is drawn outside it.
        EXPECT_EQ(inkIn(*img, 0, static_cast<int>(1270 * s), static_cast<int>(pixels.width),
                        static_cast<int>(pixels.height))
                      .bottom,
                  -1);
    }
    EXPECT_NEAR(heights[1], heights[0] / 2.0, 2.0) << "the text scales with the screen";
}

TEST_F(DrawTest, WiderWindowKeepsTheLayoutCentredBetweenWhiteBars) {
    auto img = shoot({1000, 1334});  // the layout stays 750 units wide
    EXPECT_TRUE(testimg::near(img->at(725, 1034), kGreen, 4)) << "design x 600 moves right 125";
    EXPECT_TRUE(testimg::near(img->at(600, 1034), kWhite, 4));
    EXPECT_TRUE(testimg::near(img->at(60, 667), kWhite, 0)) << "the bar is white";
}

TEST_F(DrawTest, MissingPictureSkipsOnlyThatSprite) {
    frame.commands.push_back(sprite("missing.png", {600, 300}, {60, 60}));
    auto img = shoot({750, 1334});
    EXPECT_TRUE(testimg::near(img->at(600, 1034), kGreen, 4));
    auto backend = platform::createHeadlessPlatform({});
    EXPECT_FALSE(backend->screenshot(frame, folder.file("no/such/folder/shot.png")));
}

// Label textures: rasterised once per text, font and pixel size, not every frame; colour and
// opacity only tint; textures no frame uses any more are let go.
TEST(LabelCache, RasterisesOnlyWhenTextOrSizeChanges) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, 750, 1334, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
        platform::BackendLink link;
        link.attach({nullptr, TILT_ASSETS_DIR});
        platform::FontCache fonts(link.assets());
        platform::Drawer drawer(renderer, &fonts, &link);
        engine::DrawList frame;
        frame.visibleSize = {750, 1334};
        frame.commands.push_back(label("12", 60, {375, 1200}));

        for (int i = 0; i < 10; ++i) drawer.draw(frame, {750, 1334});
        EXPECT_EQ(drawer.labelRasterisations(), 1);

        frame.commands[0].color = {255, 0, 0};
        frame.commands[0].opacity = 100;
        frame.commands[0].scaleX = 1.5f;
        drawer.draw(frame, {750, 1334});
        EXPECT_EQ(drawer.labelRasterisations(), 1) << "tint, opacity and node scale reuse it";

        frame.commands[0].text = "13";
        drawer.draw(frame, {750, 1334});
        EXPECT_EQ(drawer.labelRasterisations(), 2);
        drawer.draw(frame, {375, 667});
        EXPECT_EQ(drawer.labelRasterisations(), 3) << "a new pixel size rasterises anew";

        for (int i = 0; i < 300; ++i) drawer.draw(frame, {375, 667});
        EXPECT_EQ(drawer.labelRasterisations(), 3);
        EXPECT_EQ(drawer.labelTextures(), 1u) << "textures no longer drawn are released";
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace

// A software canvas driven directly, its pixels compared frame by frame; its assets are the
// game's.
class Canvas {
public:
    Canvas(int width, int height, const platform::DrawOptions& options = {})
        : link_(gameAssets()),
          fonts_(link_.assets()),
          surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer_(surface_ != nullptr ? SDL_CreateSoftwareRenderer(surface_) : nullptr),
          drawer_(std::make_unique<platform::Drawer>(renderer_, &fonts_, &link_, options)) {}
    ~Canvas() {
        drawer_.reset();
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (surface_ != nullptr) SDL_FreeSurface(surface_);
    }
    bool ok() const { return renderer_ != nullptr; }
    platform::Drawer& drawer() { return *drawer_; }
    // Draws `frame` and returns its pixels.
    std::vector<Uint32> draw(const engine::DrawList& frame) {
        drawer_->draw(frame, {static_cast<float>(surface_->w), static_cast<float>(surface_->h)});
        SDL_RenderFlush(renderer_);
        const auto* p = static_cast<const Uint32*>(surface_->pixels);
        return {p, p + surface_->w * surface_->h};
    }

private:
    static platform::BackendLink gameAssets() {
        platform::BackendLink link;
        link.attach({nullptr, TILT_ASSETS_DIR});
        return link;
    }
    platform::BackendLink link_;
    platform::FontCache fonts_;
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
    std::unique_ptr<platform::Drawer> drawer_;
};

// Pixels where two pictures differ, at most 40 listed.
std::string differences(const std::vector<Uint32>& a, const std::vector<Uint32>& b, int width) {
    std::string out;
    int count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i]) continue;
        if (++count <= 40) {
            char line[80];
            std::snprintf(line, sizeof line, " (%d,%d) %08x/%08x", static_cast<int>(i) % width,
                          static_cast<int>(i) / width, a[i], b[i]);
            out += line;
        }
    }
    return count == 0 ? "" : std::to_string(count) + " pixels differ:" + out;
}

// Turned pictures give exactly SDL's pixels (SDL_RenderCopyExF on the software renderer, every
// frame): the heptagon through a turn and at rest, at the game's angles and scales, tinted or
// faded, anchored off-centre, mirrored, partly off the target, over other pictures, and a
// turned label; each frame compared with SDL's, pixel by pixel.
TEST(TurnedPictures, SamePixelsAsSdlTurningThem) {
    const std::string heptagon = "heptagon.png";
    const std::string green = "green.png";
    struct Case {
        const char* what;
        engine::Size pixels;
        float from;  // degrees: a turn from `from` by `by` in 8 frames, then 2 frames at rest
        float by;
        float scale;
        engine::Vec2 anchor;
        engine::Color3 tint;
        std::uint8_t opacity;
        engine::Color4 fill;
        engine::Vec2 at;
        bool label;  // a turned label instead of the heptagon
    };
    const engine::Color3 plain{255, 255, 255};
    const engine::Color4 white{255, 255, 255, 255};
    const engine::Vec2 middle{375, 667};
    const float side = 360.0f / 7.0f;
    const Case cases[] = {
        {"one side",
         {750, 1334},
         0.0f,
         -side,
         1.0f,
         {0.5f, 0.5f},
         plain,
         255,
         white,
         middle,
         false},
        {"three sides on, 1080x1920",
         {1080, 1920},
         2 * side,
         side,
         1.0f,
         {0.5f, 0.5f},
         plain,
         255,
         white,
         middle,
         false},
        {"many turns, small screen",
         {375, 667},
         -20 * side,
         -side,
         1.0f,
         {0.5f, 0.5f},
         plain,
         255,
         white,
         middle,
         false},
        {"tinted, faded, off-centre anchor, on grey",
         {750, 1334},
         33.3f,
         40.0f,
         0.8f,
         {0.2f, 0.7f},
         {200, 120, 255},
         140,
         {90, 90, 90, 255},
         middle,
         false},
        {"mirrored",
         {828, 1792},
         100.0f,
         side,
         -0.9f,
         {0.5f, 0.5f},
         plain,
         255,
         white,
         middle,
         false},
        {"a hair over its size",
         {750, 1334},
         51.4f,
         3.0f,
         1.0005f,
         {0.5f, 0.5f},
         plain,
         255,
         white,
         middle,
         false},
        {"a hair under its size",
         {750, 1334},
         -51.4f,
         -3.0f,
         0.9995f,
         {0.5f, 0.5f},
         plain,
         255,
         white,
         middle,
         false},
        {"wide window, white bars",
         {1600, 1334},
         51.0f,
         side,
         1.0f,
         {0.5f, 0.5f},
         plain,
         255,
         white,
         middle,
         false},
        {"past the target's corner",
         {750, 1334},
         10.0f,
         100.0f,
         1.3f,
         {0.5f, 0.5f},
         plain,
         255,
         white,
         {40, 1300},
         false},
        {"a label",
         {750, 1334},
         5.0f,
         60.0f,
         1.0f,
         {0.5f, 0.5f},
         {40, 40, 40},
         200,
         white,
         middle,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::DrawList frame;
        frame.visibleSize = {750, 1334};
        engine::DrawCommand fill;
        fill.kind = engine::DrawCommand::Kind::Fill;
        fill.fill = c.fill;
        frame.commands.push_back(fill);
        frame.commands.push_back(sprite(green, {c.at.x + 60, c.at.y - 200}, {60, 60}));
        engine::DrawCommand h =
            c.label ? label("Tilt 42", 90, c.at) : sprite(heptagon, c.at, {564, 564});
        h.scaleX = c.scale;
        h.scaleY = std::fabs(c.scale);
        h.anchor = c.anchor;
        h.color = c.tint;
        h.opacity = c.opacity;
        frame.commands.push_back(h);
        frame.commands.push_back(sprite(heptagon, {375, 400}, {50, 50}));  // unturned

        const int w = static_cast<int>(c.pixels.width);
        const int ht = static_cast<int>(c.pixels.height);
        Canvas sdl(w, ht, {true, false});
        Canvas own(w, ht);
        ASSERT_TRUE(sdl.ok() && own.ok());
        int turns = 0;  // new angles that are no whole quarter turn (SDL has other paths there)
        for (int f = 0; f <= 10; ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const float angle = c.from + c.by * static_cast<float>(std::min(f, 8)) / 8;
            if (f <= 8 && std::fmod(angle, 90.0f) != 0.0f) ++turns;
            frame.commands[2].rotation = angle;
            EXPECT_EQ(differences(sdl.draw(frame), own.draw(frame), w), "");
        }
        EXPECT_EQ(own.drawer().turnsComputed(), turns) << "one turn a new angle";
        EXPECT_EQ(own.drawer().turnedCopies(), std::fmod(c.from + c.by, 90.0f) != 0.0f ? 2 : 0)
            << "at rest the kept turn is drawn";
        EXPECT_EQ(sdl.drawer().turnsComputed(), 0);
    }
}

// A turn in progress keeps one turned picture, reused while the angle stays; an unturned picture
// is SDL's plain copy, and what was kept is let go.
TEST(TurnedPictures, ATurnKeepsOnePictureAndLetsItGo) {
    engine::DrawList frame;
    frame.visibleSize = {750, 1334};
    frame.commands.push_back(sprite("heptagon.png", {375, 667}, {564, 564}));
    Canvas canvas(750, 1334);
    ASSERT_TRUE(canvas.ok());
    for (int i = 1; i <= 20; ++i) {
        frame.commands[0].rotation = 360.0f / 7.0f * (1.0f + static_cast<float>(i) / 21.0f);
        canvas.draw(frame);
        EXPECT_EQ(canvas.drawer().turnedPictures(), 1u);
    }
    EXPECT_EQ(canvas.drawer().turnsComputed(), 20);
    EXPECT_EQ(canvas.drawer().turnedCopies(), 0);
    for (int i = 0; i < 3; ++i) canvas.draw(frame);
    EXPECT_EQ(canvas.drawer().turnsComputed(), 20) << "at rest nothing is turned again";
    EXPECT_EQ(canvas.drawer().turnedCopies(), 3);
    frame.commands[0].rotation = 0.0f;
    for (int i = 0; i < 3; ++i) canvas.draw(frame);
    EXPECT_EQ(canvas.drawer().turnedPictures(), 0u) << "an unturned picture is a plain copy";
    EXPECT_EQ(canvas.drawer().turnsComputed(), 20);
}

// The layer's fill drawn by the clear gives the pixels of clearing white and filling: for a white
// fill beside white bars, a coloured fill that covers the target, and those that must stay fills
// (coloured beside white bars, translucent, not first).
TEST(FillByClear, SamePixelsAsFillingAfterTheClear) {
    struct Case {
        const char* what;
        engine::Size pixels;
        engine::Color4 fill;
        bool somethingFirst;
    };
    const Case cases[] = {
        {"white, layout fills the target", {750, 1334}, {255, 255, 255, 255}, false},
        {"white, wide window with bars", {1600, 1334}, {255, 255, 255, 255}, false},
        {"grey, covers the target", {750, 1334}, {90, 100, 110, 255}, false},
        {"grey, wide window: the bars stay white", {1600, 1334}, {90, 100, 110, 255}, false},
        {"translucent", {750, 1334}, {90, 100, 110, 128}, false},
        {"not first", {750, 1334}, {90, 100, 110, 255}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::DrawList frame;
        frame.visibleSize = {750, 1334};
        const std::string green = "green.png";
        if (c.somethingFirst) frame.commands.push_back(sprite(green, {300, 300}, {50, 50}));
        engine::DrawCommand fill;
        fill.kind = engine::DrawCommand::Kind::Fill;
        fill.fill = c.fill;
        frame.commands.push_back(fill);
        frame.commands.push_back(sprite(green, {375, 667}, {50, 50}));
        const int w = static_cast<int>(c.pixels.width), h = static_cast<int>(c.pixels.height);
        Canvas filled(w, h, {false, true});
        Canvas cleared(w, h);
        ASSERT_TRUE(filled.ok() && cleared.ok());
        EXPECT_EQ(differences(filled.draw(frame), cleared.draw(frame), w), "");
    }
}
