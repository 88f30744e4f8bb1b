// What the headless backend knows of assets without SDL: picture sizes from PNG headers, text
// extents from the text-metrics table (its arithmetic on a hand-made table, its refusals, the
// build's own table), and screenshots refused in one line when it has no writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/log.h"
#include "engine/services/trace.h"
#include "engine/services/trace_event.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/png_size.h"
#include "platform/headless/text_metrics.h"
#include "tests/support/scenario.h"

namespace {

const std::string kAssets = TILT_ASSETS_DIR;

// The first 24 bytes of a PNG: signature, IHDR length and type, width, height.
std::string pngHeader(unsigned width, unsigned height, const char* type = "IHDR",
                      unsigned length = 13) {
    std::string out = "\x89PNG\r\n\x1a\n";
    for (unsigned value : {length, 0u, width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
    }
    out.replace(12, 4, type);
    return out;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(PngSize, TheHeaderGivesTheSizeAndAnythingElseIsRefused) {
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        float width, height;
    };
    const std::string good = pngHeader(750, 1334);
    const Case cases[] = {
        {"a header", good, true, 750, 1334},
        {"a whole file's start", good + std::string(100, '\0'), true, 750, 1334},
        {"one pixel", pngHeader(1, 1), true, 1, 1},
        {"the largest size", pngHeader(0x7FFFFFFF, 2), true, 2147483647.0f, 2},
        {"cut short", good.substr(0, 23), false, 0, 0},
        {"empty", "", false, 0, 0},
        {"another signature", "\x89PNH" + good.substr(4), false, 0, 0},
        {"another first chunk", pngHeader(10, 10, "IDAT"), false, 0, 0},
        {"a header of another length", pngHeader(10, 10, "IHDR", 12), false, 0, 0},
        {"no width", pngHeader(0, 10), false, 0, 0},
        {"no height", pngHeader(10, 0), false, 0, 0},
        {"a size beyond PNG's", pngHeader(0x80000000u, 10), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Size size{5, 5};
        EXPECT_EQ(platform::pngSize(c.bytes, size), c.ok);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

// A face whose numbers make each rule of SDL_ttf's measuring show: ascent 8, height 10;
// 'a' advances 5.25 px with a box from 1 to 5, 'b' advances 3 px, overhangs left (-2) and
// reaches above the ascent (11 > 8), 'c' reaches below the line (-4), ' ' advances 4 px with no
// box; 'a' before 'b' kerns -1.25 px; "cc" is a ligature.
const char kTable[] = R"(# a hand-made table
font F.ttf 10 8 10
glyph 97 336 1 5 0 6
glyph 98 192 -2 4 0 11
glyph 99 320 0 5 -4 5
glyph 32 256 0 0 0 0
kern 97 98 -80
join 99 99
text 17 11 a cc b
)";

TEST(TextMetricsTable, MeasuresAsSdlTtfDoes) {
    platform::TextMetricsTable table;
    std::string error;
    ASSERT_TRUE(table.parse(kTable, error)) << error;
    EXPECT_TRUE(table.has("F.ttf", 10));
    EXPECT_FALSE(table.has("F.ttf", 11));
    EXPECT_FALSE(table.has("G.ttf", 10));
    struct Case {
        const char* text;
        int width, height;
    };
    const Case cases[] = {
        {"", 0, 10},      // nothing: no width, the font's height
        {"a", 5, 10},     // from 0 to the box's right (5); the pen ends at floor(5.25) = 5
        {"aa", 10, 10},   // second box at floor(5.25) = 5: 5 + 5
        {"aaa", 15, 10},  // third at floor(10.5) = 10: 10 + 5
        {"b", 6, 13},     // from -2 to 4; from 8 - 11 = -3 to the height 10
        {"ab", 8, 13},    // 'b' at floor(5.25 - 1.25) = 4 (5 without the kerning): 0 to 4 + 4
        {"ba", 10, 13},   // 'a' at 3: from -2 to 3 + 5 = 8
        {"c", 5, 12},     // from 0 to 5; from 0 to 8 + 4 = 12
        {"a ", 9, 10},    // the pen beyond the last box: floor(5.25 + 4) = 9
        {"  ", 8, 10},    // spaces alone: their advances
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int width = -1;
        int height = -1;
        ASSERT_TRUE(table.measure("F.ttf", 10, c.text, width, height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    int width = 0;
    int height = 0;
    EXPECT_FALSE(table.measure("F.ttf", 10, "ad", width, height)) << "a character not listed";
    EXPECT_FALSE(table.measure("F.ttf", 10, "acc", width, height)) << "a joined pair";
    // A fixed text measures as recorded, its joined pair and spaces included; only whole.
    ASSERT_TRUE(table.measure("F.ttf", 10, "a cc b", width, height));
    EXPECT_EQ(width, 17);
    EXPECT_EQ(height, 11);
    EXPECT_FALSE(table.measure("F.ttf", 10, "a cc", width, height));
    EXPECT_FALSE(table.measure("F.ttf", 12, "a cc b", width, height)) << "of its font and size";
    EXPECT_FALSE(table.measure("F.ttf", 10, "a\xc3", width, height)) << "malformed UTF-8";
    EXPECT_FALSE(table.measure("F.ttf", 10, "\xc3\xa9", width, height)) << "not in the table";
    EXPECT_FALSE(table.measure("F.ttf", 12, "a", width, height)) << "a size not listed";
}

TEST(TextMetricsTable, AMalformedTableIsRefusedNamingTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"glyph 97 1 2 3 4 5\n", "line 1: glyph before the first font"},
        {"# x\nfont F.ttf 10 8\n", "line 2: font NAME POINTS ASCENT HEIGHT expected"},
        {"font F.ttf 10 8 10\nglyph 97 1 2\n", "line 2: glyph CODEPOINT"},
        {"font F.ttf 10 8 10\nkern 97\n", "line 2: a second code point expected"},
        {"font F.ttf 10 8 10\nkern 97 98\n", "line 2: kern FIRST SECOND ADVANCE expected"},
        {"font F.ttf 10 8 10\nglyph -1 1 2 3 4 5\n", "line 2: a code point expected"},
        {"font F.ttf 10 8 10\n\nwidth 3\n", "line 3: unknown record \"width\""},
        {"text 1 2 a\n", "line 1: text before the first font"},
        {"font F.ttf 10 8 10\ntext 1 2\n", "line 2: text WIDTH HEIGHT TEXT expected"},
        {"font F.ttf 10 8 10\ntext 1 2 \n", "line 2: text WIDTH HEIGHT TEXT expected"},
        {"font F.ttf 10 8 10\ntext 1 x a\n", "line 2: text WIDTH HEIGHT TEXT expected"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        platform::TextMetricsTable table;
        std::string error;
        ASSERT_TRUE(table.parse(kTable, error));
        EXPECT_FALSE(table.parse(text, error));
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
        EXPECT_FALSE(table.has("F.ttf", 10)) << "nothing of a refused table is kept";
    }
}

// The backend made as a build without SDL makes it, serving the assets below `dir`, and the
// lines it logs.
struct Headless {
    explicit Headless(const std::string& dir, const platform::HeadlessDef& def = {})
        : backend(def) {
        trace.addObserver(
            [this](const engine::TraceEvent& e) { lines.push_back(e.json.value("text", "")); });
        log.setQuiet(true);
        backend.attach({&log, dir});
    }
    engine::Trace trace;
    engine::Log log{&trace};
    std::vector<std::string> lines;
    platform::HeadlessPlatform backend;
};

TEST(HeadlessAssets, PictureSizesComeFromTheFilesHeaders) {
    scenario::TempFolder folder;
    writeFile(folder.file("p.png"), pngHeader(40, 20));
    writeFile(folder.file("bad.png"), "not a picture");
    std::filesystem::create_directory(folder.file("dir.png"));
    Headless h(folder.path());
    engine::Size size;
    ASSERT_TRUE(h.backend.imageSize("p.png", size));
    EXPECT_EQ(size.width, 40);
    EXPECT_EQ(size.height, 20);
    for (const char* name : {"bad.png", "dir.png", "none.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(h.backend.imageSize(name, size));
        EXPECT_EQ(size.width, 0);
    }
    EXPECT_TRUE(h.backend.hasAsset("p.png"));
    EXPECT_FALSE(h.backend.hasAsset("dir.png")) << "a folder is not an asset";
    EXPECT_TRUE(h.backend.loadSound("p.png")) << "a sound is accepted if it exists";
    EXPECT_FALSE(h.backend.loadSound("none.mp3"));

    // The build's pictures: the heptagon is square, as the scenes draw it.
    Headless built(kAssets);
    ASSERT_TRUE(built.backend.imageSize("heptagon.png", size));
    EXPECT_GT(size.width, 500);
    EXPECT_EQ(size.width, size.height);
}

TEST(HeadlessAssets, TextIsMeasuredFromTheAssetFoldersTable) {
    Headless h(kAssets);
    const std::string font = "Avenir.ttf";
    engine::TextMetrics best;
    ASSERT_TRUE(h.backend.measureText(font, 40, "Best: 12", best));
    EXPECT_GT(best.size.width, 100);
    EXPECT_GE(best.size.height, 40);
    engine::TextMetrics rounded;
    ASSERT_TRUE(h.backend.measureText(font, 39.6f, "Best: 12", rounded)) << "whole points";
    EXPECT_EQ(rounded.size.width, best.size.width);
    EXPECT_TRUE(h.lines.empty());

    engine::TextMetrics none{{1, 1}};
    EXPECT_FALSE(h.backend.measureText(font + ".missing", 40, "x", none));
    EXPECT_EQ(none.size.width, 0);
    // A size the game does not use says where to add it, once.
    EXPECT_FALSE(h.backend.measureText(font, 41, "x", none));
    EXPECT_FALSE(h.backend.measureText(font, 41, "y", none));
    ASSERT_EQ(h.lines.size(), 1u);
    EXPECT_NE(h.lines[0].find("Avenir.ttf at 41 points is not in the text-metrics table; add "
                              "its style to game/text_styles.h"),
              std::string::npos)
        << h.lines[0];
}

TEST(HeadlessAssets, AFolderWithoutATableMeasuresNothingAndSaysSoOnce) {
    scenario::TempFolder folder;
    std::filesystem::copy_file(kAssets + "/Avenir.ttf", folder.file("Avenir.ttf"));
    Headless h(folder.path());
    engine::TextMetrics size;
    EXPECT_FALSE(h.backend.measureText("Avenir.ttf", 40, "1", size));
    EXPECT_FALSE(h.backend.measureText("Avenir.ttf", 40, "2", size));
    ASSERT_EQ(h.lines.size(), 1u);
    EXPECT_NE(h.lines[0].find("text: cannot read " + folder.file("text-metrics.txt")),
              std::string::npos)
        << h.lines[0];
}

TEST(HeadlessAssets, ATableGivenInTheDefIsUsedAndTheFoldersIsNeverRead) {
    scenario::TempFolder folder;
    std::filesystem::copy_file(kAssets + "/Avenir.ttf", folder.file("Avenir.ttf"));
    writeFile(folder.file("text-metrics.txt"), "not a table\n");
    platform::TextMetricsTable table;
    std::string error;
    ASSERT_TRUE(table.parse("font Avenir.ttf 40 30 40\ntext 123 45 Best\n", error)) << error;
    platform::HeadlessDef def;
    def.textMetrics = &table;
    Headless h(folder.path(), def);
    engine::TextMetrics size;
    ASSERT_TRUE(h.backend.measureText("Avenir.ttf", 40, "Best", size));
    EXPECT_EQ(size.size.width, 123);
    EXPECT_EQ(size.size.height, 45);
    EXPECT_TRUE(h.lines.empty()) << "the folder's malformed table was read: " << h.lines[0];
}

TEST(HeadlessAssets, WithoutAScreenshotWriterAScreenshotFailsInOneLine) {
    scenario::TempFolder folder;
    Headless h(kAssets);
    engine::DrawList frame;
    frame.visibleSize = {750, 1334};
    EXPECT_FALSE(h.backend.screenshot(frame, folder.file("shot.png")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("shot.png")));
    EXPECT_EQ(h.lines,
              (std::vector<std::string>{
                  "screenshot: this build draws no screenshots: it was built without SDL"}));
}

}  // namespace
