// The sound effects are real, short, distinct MP3s that SDL_mixer decodes (as effects and as
// music), and the two fonts open with SDL_ttf as the Lato faces they stand in for.
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/assets/png_reader.h"

namespace {

using assets_test::assetPath;

// Sounds are checked through a real SDL_mixer device opened on SDL's dummy driver, so no sound
// hardware is needed. The fixture opens the device before each test and keeps the format it
// reports, which turns decoded byte counts into seconds. The font test stands apart from it and
// needs only SDL_ttf and the asset folder.
const char* kSounds[] = {"point1.mp3", "point2.mp3", "loss.mp3", "point1mode1.mp3",
                         "point2mode1.mp3"};

class Sounds : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before SDL_Init, which picks the audio driver; the 1 overrides a value already
        // in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
        // The device may open with other values than those asked for, so lengths are worked out
        // from what it reports.
        ASSERT_NE(Mix_QuerySpec(&frequency_, &format_, &channels_), 0);
    }
    void TearDown() override {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }

    // Length of a decoded chunk in seconds, at the opened device format.
    double seconds(const Mix_Chunk* chunk) const {
        // In 16-bit mono a frame is 16 / 8 * 1 = 2 bytes, so 44100 bytes at 44100 Hz last 0.5 s.
        const int bytesPerFrame = SDL_AUDIO_BITSIZE(format_) / 8 * channels_;
        return static_cast<double>(chunk->alen) / bytesPerFrame / frequency_;
    }

    int frequency_ = 0;
    Uint16 format_ = 0;
    int channels_ = 0;
};

TEST_F(Sounds, EachIsAShortDistinctMp3ThatDecodes) {
    std::vector<Mix_Chunk*> chunks;
    for (const char* name : kSounds) {
        SCOPED_TRACE(name);
        const std::string path = assetPath(name);
        // An MP3, not a renamed WAV: lame's frames start with a frame sync.
        std::ifstream file(path, std::ios::binary);
        // Zeros make a missing or empty file fail the sync check below.
        unsigned char head[2] = {0, 0};
        file.read(reinterpret_cast<char*>(head), 2);
        // The sync is eleven set bits: 0xff, then the top three of the next byte. 0xff 0xfb
        // passes; the "RI" that opens a WAV does not.
        EXPECT_TRUE(head[0] == 0xff && (head[1] & 0xe0) == 0xe0) << "no MP3 frame sync";

        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        // 0.1 to 0.6 s of sound, plus the encoder's padding.
        EXPECT_GE(seconds(chunk), 0.1);
        EXPECT_LE(seconds(chunk), 0.7);
        // A failed load ends the test above, so chunks[i] always belongs to kSounds[i].
        chunks.push_back(chunk);

        Mix_Music* music = Mix_LoadMUS(path.c_str());
        EXPECT_NE(music, nullptr) << Mix_GetError();
        Mix_FreeMusic(music);
    }
    for (size_t i = 0; i < chunks.size(); ++i) {
        for (size_t j = i + 1; j < chunks.size(); ++j) {
            // Lengths are compared first, so memcmp never reads past the shorter buffer.
            const bool same = chunks[i]->alen == chunks[j]->alen &&
                              std::memcmp(chunks[i]->abuf, chunks[j]->abuf, chunks[i]->alen) == 0;
            EXPECT_FALSE(same) << kSounds[i] << " sounds like " << kSounds[j];
        }
    }
    for (Mix_Chunk* c : chunks) Mix_FreeChunk(c);
}

TEST(Fonts, BothFacesOpenAsLatoWithTheLicenceBesideThem) {
    struct FontCase {
        const char* file;
        const char* style;
    };
    const FontCase cases[] = {{"Avenir.ttf", "Regular"}, {"Avenir-Black.ttf", "Black"}};
    ASSERT_EQ(TTF_Init(), 0);
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.file);
        TTF_Font* font = TTF_OpenFont(assetPath(c.file).c_str(), 40);
        ASSERT_NE(font, nullptr) << TTF_GetError();
        EXPECT_STREQ(TTF_FontFaceFamilyName(font), "Lato");
        EXPECT_STREQ(TTF_FontFaceStyleName(font), c.style);
        int w = 0;
        int h = 0;
        EXPECT_EQ(TTF_SizeUTF8(font, "Best: 0", &w, &h), 0);
        EXPECT_GT(w, 0);
        // Each font is closed before TTF_Quit shuts the library down.
        TTF_CloseFont(font);
    }
    TTF_Quit();
    std::ifstream licence(assetPath("fonts-LICENSE.txt"));
    std::stringstream text;
    text << licence.rdbuf();
    // A licence file that cannot be opened leaves the text empty, so this fails too.
    EXPECT_NE(text.str().find("Open Font License"), std::string::npos);
}

}  // namespace
