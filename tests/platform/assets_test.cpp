// Assets by name from a folder: which names are assets (regular files inside the folder, nothing
// that climbs out of it), their bytes, picture sizes and text extents in design units decoded
// from those bytes, and failures answered as false.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/posix/asset_folder.h"
#include "platform/sdl/sdl_assets.h"
#include "test_images.h"

namespace {

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(AssetFolder, ServesRegularFilesInsideItAndRefusesTheRest) {
    testimg::TempFolder root;
    // The assets are root/assets; root/secret.txt lies beside them, outside.
    const std::string dir = root.file("assets");
    std::filesystem::create_directories(dir + "/physics");
    writeText(dir + "/a.txt", std::string("one\0two", 7));
    writeText(dir + "/physics/multiple.plist", "<plist/>");
    writeText(dir + "/..dots.txt", "dots");
    writeText(dir + "/empty.txt", "");
    writeText(root.file("secret.txt"), "secret");
    struct Case {
        const char* what;
        std::string name;
        bool asset;
        std::string bytes;
    };
    const Case cases[] = {
        {"a file, bytes as they are", "a.txt", true, std::string("one\0two", 7)},
        {"a file in a folder", "physics/multiple.plist", true, "<plist/>"},
        {"a name that only starts with two dots", "..dots.txt", true, "dots"},
        {"an empty file", "empty.txt", true, ""},
        {"missing", "none.txt", false, ""},
        {"a folder", "physics", false, ""},
        {"no name", "", false, ""},
        {"climbing out", "../secret.txt", false, ""},
        {"climbing out and back in", "physics/../a.txt", false, ""},
        {"a '..' at the end", "physics/..", false, ""},
        {"an absolute path", root.file("secret.txt"), false, ""},
        {"an absolute path inside the folder", dir + "/a.txt", false, ""},
    };
    const platform::AssetFolder folder(dir);
    EXPECT_EQ(folder.dir(), dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(folder.has(c.name), c.asset);
        std::string bytes = "left over";
        EXPECT_EQ(folder.read(c.name, bytes), c.asset);
        EXPECT_EQ(bytes, c.bytes);
    }

    // Another folder from then on; the empty one is the working folder.
    platform::AssetFolder moved;
    EXPECT_FALSE(moved.has("a.txt"));
    moved.setDir(dir);
    EXPECT_TRUE(moved.has("a.txt"));
}

TEST(AssetReader, PictureSizesFromTheFolder) {
    testimg::TempFolder folder;
    ASSERT_TRUE(testimg::writePng(folder.file("p.png"), 40, 20, {{0, 0, 40, 20, {1, 2, 3, 255}}}));
    writeText(folder.file("broken.png"), "not a picture");
    const platform::AssetFolder assets(folder.path());
    platform::AssetReader reader(assets);
    EXPECT_TRUE(reader.has("p.png"));
    EXPECT_FALSE(reader.has("none.png"));

    engine::Size size;
    ASSERT_TRUE(reader.imageSize("p.png", size));
    EXPECT_EQ(size.width, 40);
    EXPECT_EQ(size.height, 20);
    for (const char* bad : {"none.png", "broken.png", "../p.png"}) {
        SCOPED_TRACE(bad);
        size = {1, 1};
        EXPECT_FALSE(reader.imageSize(bad, size));
        EXPECT_EQ(size.width, 0);
    }
}

TEST(AssetReader, TextExtentIsInDesignUnitsAtTheFontSize) {
    const platform::AssetFolder assets(TILT_ASSETS_DIR);
    platform::AssetReader reader(assets);
    engine::Size small;
    engine::Size big;
    ASSERT_TRUE(reader.measureText("Avenir.ttf", 50, "Best: 12", small));
    ASSERT_TRUE(reader.measureText("Avenir.ttf", 100, "Best: 12", big));
    EXPECT_GT(small.width, 100);
    EXPECT_NEAR(big.width / small.width, 2.0, 0.05);
    EXPECT_NEAR(big.height / small.height, 2.0, 0.05);
    // The line height of a 100-unit font is about 100 units.
    EXPECT_GT(big.height, 95);
    EXPECT_LT(big.height, 160);
    // The font reads its glyphs from the bytes it was opened from, kept with it: new letters in
    // the open font, and another size of it, still measure (AddressSanitizer checks the reads).
    engine::Size other;
    ASSERT_TRUE(reader.measureText("Avenir.ttf", 50, "Wave: 90", other));
    EXPECT_GT(other.width, 100);
    ASSERT_TRUE(reader.measureText("Avenir.ttf", 75, "Best: 12", other));
    EXPECT_NEAR(other.width / small.width, 1.5, 0.05);

    engine::Size none{1, 1};
    EXPECT_FALSE(reader.measureText("Avenir.ttf.missing", 50, "x", none));
    EXPECT_EQ(none.width, 0);
    EXPECT_FALSE(reader.measureText("icon.png", 50, "x", none)) << "not a font";
}

}  // namespace
