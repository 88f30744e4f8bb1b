// What the engine learns about asset files: existence, picture sizes, text extents in design
// units, and failures answered as false.
#include <gtest/gtest.h>

#include "platform/sdl/sdl_assets.h"
#include "test_images.h"

namespace {

const std::string kFont = std::string(TILT_ASSETS_DIR) + "/Avenir.ttf";

TEST(AssetReader, FilesAndPictureSizes) {
    testimg::TempFolder folder;
    ASSERT_TRUE(testimg::writePng(folder.file("p.png"), 40, 20, {{0, 0, 40, 20, {1, 2, 3, 255}}}));
    platform::AssetReader reader;
    EXPECT_TRUE(reader.fileExists(folder.file("p.png")));
    EXPECT_FALSE(reader.fileExists(folder.file("none.png")));
    EXPECT_FALSE(reader.fileExists(folder.file(""))) << "a folder is not a file";

    engine::Size size;
    ASSERT_TRUE(reader.imageSize(folder.file("p.png"), size));
    EXPECT_EQ(size.width, 40);
    EXPECT_EQ(size.height, 20);
    EXPECT_FALSE(reader.imageSize(folder.file("none.png"), size));
    EXPECT_EQ(size.width, 0);
}

TEST(AssetReader, TextExtentIsInDesignUnitsAtTheFontSize) {
    platform::AssetReader reader;
    engine::Size small;
    engine::Size big;
    ASSERT_TRUE(reader.measureText(kFont, 50, "Best: 12", small));
    ASSERT_TRUE(reader.measureText(kFont, 100, "Best: 12", big));
    EXPECT_GT(small.width, 100);
    EXPECT_NEAR(big.width / small.width, 2.0, 0.05);
    EXPECT_NEAR(big.height / small.height, 2.0, 0.05);
    // The line height of a 100-unit font is about 100 units.
    EXPECT_GT(big.height, 95);
    EXPECT_LT(big.height, 160);

    engine::Size none{1, 1};
    EXPECT_FALSE(reader.measureText(kFont + ".missing", 50, "x", none));
    EXPECT_EQ(none.width, 0);
}

}  // namespace
