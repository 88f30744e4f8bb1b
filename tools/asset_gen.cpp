// tilt_asset_gen: draws every picture, writes the shape file and synthesises the sound effects.
//   tilt_asset_gen <assets dir> <wav dir> <bold font .ttf> <icons dir>
// Pictures go to <assets dir> (those with the colour-blind symbols to <assets dir>/symbols),
// the shape file to <assets dir>/physics/multiple.plist, the sounds as WAV files to <wav dir>
// (the build encodes them to MP3), the application icon in every size to
// <icons dir>/<size>x<size>/apps/tiltorbit.png (an icon theme's layout), the web page's
// opaque home-screen icons to <icons dir>/web/. Exits non-zero on any failure.
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/font_face.h"
#include "tools/heptagon_geometry.h"
#include "tools/icons.h"
#include "tools/shape_file.h"
#include "tools/sounds.h"
#include "tools/textures.h"

namespace {

struct ButtonArt {
    const char* file;
    const char* text;
    int colourSide;  // which of the seven colours fills the pill
};

// The results scene's buttons. Mode 0: every tap turns the same way; mode 1: left and right.
constexpr ButtonArt kButtons[] = {
    {"tryagain.png", "TRY AGAIN", 1},   {"mode0.png", "MODE: ONE WAY", 5},
    {"mode1.png", "MODE: TWO WAYS", 5}, {"scores.png", "SCORES", 3},
    {"share.png", "SHARE", 7},          {"rate.png", "RATE", 4},
    {"freelife.png", "FREE LIFE", 2},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: tilt_asset_gen <assets dir> <wav dir> <bold font .ttf> <icons dir>\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::filesystem::path wavs = argv[2];
    const std::filesystem::path icons = argv[4];
    std::error_code error;
    std::filesystem::create_directories(out / "physics", error);
    std::filesystem::create_directories(wavs, error);

    assets::FontFace bold(argv[3]);
    if (!bold.ok()) return 1;

    bool ok = true;
    for (int side = 1; side <= assets::kSides; ++side) {
        const assets::Colour& c = assets::sideColour(side);
        ok &= assets::writeBall((out / c.texture).string(), c.rgb);
    }
    ok &= assets::writeHeptagon((out / "heptagon.png").string());
    // The same pictures with the colour-blind symbols, under the same names in their folder.
    const std::filesystem::path symbols = out / assets::kSymbolsFolder;
    std::filesystem::create_directories(symbols, error);
    for (int side = 1; side <= assets::kSides; ++side) {
        const assets::Colour& c = assets::sideColour(side);
        ok &= assets::writeBall((symbols / c.texture).string(), c.rgb, assets::sideSymbol(side));
    }
    ok &= assets::writeHeptagon((symbols / "heptagon.png").string(), true);
    ok &= assets::writeShadow((out / "shadow.png").string());
    ok &= assets::writeTitle((out / "title.png").string(), bold.face());
    for (const ButtonArt& b : kButtons) {
        ok &= assets::writeButton((out / b.file).string(), b.text,
                                  assets::sideColour(b.colourSide).rgb, bold.face());
    }
    ok &= assets::writeSquareIcon((out / "square.png").string());
    ok &= assets::writeIcon((out / "icon.png").string(), assets::kWindowIconSide);
    for (int side : assets::kIconSizes) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        const std::filesystem::path folder = icons / size / "apps";
        std::filesystem::create_directories(folder, error);
        ok &= assets::writeIcon((folder / "tiltorbit.png").string(), side);
    }
    // The web page's home-screen icons (opaque, for launchers that cut them to a shape).
    const std::filesystem::path web = icons / "web";
    std::filesystem::create_directories(web, error);
    for (int side : assets::kMaskableIconSizes) {
        ok &= assets::writeHomeScreenIcon(
            (web / ("maskable-" + std::to_string(side) + ".png")).string(), side);
    }
    ok &= assets::writeHomeScreenIcon((web / "apple-touch-icon.png").string(),
                                      assets::kAppleTouchIconSide);
    ok &= assets::writeShapeFile((out / "physics" / "multiple.plist").string());
    for (const assets::Sound& s : assets::gameSounds()) {
        ok &= assets::writeWav((wavs / s.wavName).string(), s.samples);
    }
    return ok ? 0 : 1;
}
