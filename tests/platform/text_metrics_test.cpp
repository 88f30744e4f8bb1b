// The text-metrics table the build wrote (assets/text-metrics.txt) measures exactly as SDL_ttf's
// TTF_SizeUTF8 does, at every font and size it holds, for every string the game can show: its
// fixed words (the notes over the game too, "Sound off" with its joined "ff"), every score from
// 0 to 100000 and the extremes of an int, alone and in the title's best-score line; and for
// random printable ASCII, where the table measures at all. A score server measuring from the
// table replays to the same dumps as the desktop game.
#include "platform/headless/text_metrics.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/text_styles.h"

namespace {

const std::string kAssets = TILT_ASSETS_DIR;

class TextMetricsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        std::ifstream in(kAssets + "/" + platform::TextMetricsTable::kFileName);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        ASSERT_TRUE(table_.parse(text.str(), error)) << error;
    }
    void TearDown() override { TTF_Quit(); }

    // The strings that differ between the table and SDL_ttf at `font` and `points` (at most a
    // few, to show), and how many were compared. `unmeasured` counts what the table refuses.
    void compare(const char* font, int points, const std::vector<std::string>& texts,
                 bool mustMeasure, std::vector<std::string>& wrong, int& unmeasured) {
        TTF_Font* f = TTF_OpenFont((kAssets + "/" + font).c_str(), points);
        ASSERT_NE(f, nullptr) << font;
        for (const std::string& text : texts) {
            int w = 0;
            int h = 0;
            ASSERT_EQ(TTF_SizeUTF8(f, text.c_str(), &w, &h), 0) << text;
            int tw = -1;
            int th = -1;
            if (!table_.measure(font, points, text, tw, th)) {
                ++unmeasured;
                if (mustMeasure && wrong.size() < 5) wrong.push_back("'" + text + "' unmeasured");
                continue;
            }
            if ((tw != w || th != h) && wrong.size() < 5) {
                wrong.push_back("'" + text + "': SDL_ttf " + std::to_string(w) + "x" +
                                std::to_string(h) + ", table " + std::to_string(tw) + "x" +
                                std::to_string(th));
            }
        }
        TTF_CloseFont(f);
    }

    platform::TextMetricsTable table_;
};

std::string printed(const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

TEST_F(TextMetricsTest, EveryLabelStyleIsInTheTable) {
    for (const game::TextStyle& style : game::kTextStyles) {
        EXPECT_TRUE(table_.has(style.font, static_cast<int>(std::lround(style.size))))
            << style.font << " at " << style.size;
    }
}

TEST_F(TextMetricsTest, EveryStringTheGameShowsMeasuresAsSdlTtf) {
    std::vector<std::string> texts = {"", game::kHighScoreTitle, game::kScoreTitle};
    std::vector<int> numbers;
    for (int n = 0; n <= 100000; ++n) numbers.push_back(n);
    for (int n : {INT_MAX, INT_MAX - 1, 999999999, 1000000000, 1234567890, 2000000000, -1, -10,
                  -100000, INT_MIN}) {
        numbers.push_back(n);
    }
    for (int n : numbers) {
        texts.push_back(printed("%d", n));
        texts.push_back(printed(game::kBestFormat, n));
    }
    std::set<std::pair<std::string, int>> styles;
    for (const game::TextStyle& style : game::kTextStyles) {
        styles.insert({style.font, static_cast<int>(std::lround(style.size))});
    }
    for (const auto& [font, points] : styles) {
        SCOPED_TRACE(font + " at " + std::to_string(points));
        std::vector<std::string> wrong;
        int unmeasured = 0;
        compare(font.c_str(), points, texts, /*mustMeasure=*/true, wrong, unmeasured);
        EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
        EXPECT_EQ(unmeasured, 0);
    }
}

// The fixed texts in their own styles, joined pairs included ("Sound off"): the notes over the
// game measure the same headless and in a window.
TEST_F(TextMetricsTest, EveryFixedTextMeasuresAsSdlTtfInItsStyle) {
    for (const game::FixedText& fixed : game::kFixedTexts) {
        SCOPED_TRACE(fixed.text);
        std::vector<std::string> wrong;
        int unmeasured = 0;
        compare(fixed.style.font, static_cast<int>(std::lround(fixed.style.size)), {fixed.text},
                /*mustMeasure=*/true, wrong, unmeasured);
        EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
    }
}

TEST_F(TextMetricsTest, PrintableAsciiMeasuresAsSdlTtfWhereverTheTableMeasures) {
    std::mt19937 random(7);
    std::vector<std::string> texts;
    for (int k = 0; k < 5000; ++k) {
        std::string text;
        const int length = 1 + k % 16;
        for (int i = 0; i < length; ++i) text += static_cast<char>(32 + random() % 95);
        texts.push_back(text);
    }
    for (const game::TextStyle& style : game::kTextStyles) {
        SCOPED_TRACE(style.font);
        std::vector<std::string> wrong;
        int unmeasured = 0;
        compare(style.font, static_cast<int>(std::lround(style.size)), texts,
                /*mustMeasure=*/false, wrong, unmeasured);
        EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
        // Only strings with a ligature pair ("fi", "tt", ...) are left unmeasured.
        EXPECT_LT(unmeasured, 500);
    }
}

}  // namespace
