// tilt_asset_gen: draws every picture, writes the shape file and synthesises the sound effects.
//   tilt_asset_gen <assets dir> <wav dir> <bold font .ttf> <icons dir>
// Pictures go to <assets dir> (those with the colour-blind symbols to <assets dir>/symbols), each
// at 1x, 2x and 3x ("tryagain.png", "tryagain@2x.png", "tryagain@3x.png"; docs/assets.md),
// the shape file to <assets dir>/physics/multiple.plist, the sounds as WAV files to <wav dir>
// (the build encodes them to MP3), the application icon in every size to
// <icons dir>/<size>x<size>/apps/tiltorbit.png (an icon theme's layout), the web page's
// opaque home-screen icons to <icons dir>/web/. Exits non-zero on any failure.
#include <filesystem>
#include <iostream>
#include <optional>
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
    const std::filesystem::path symbols = out / assets::kSymbolsFolder;
    std::filesystem::create_directories(symbols, error);
    // Every picture at each scale, from the same drawing: "name.png", "name@2x.png", ...
    for (int scale : assets::kPictureScales) {
        auto file = [scale](const std::filesystem::path& folder, const std::string& name) {
            return (folder / assets::scaledName(name, scale)).string();
        };
        for (int side = 1; side <= assets::kSides; ++side) {
            const assets::Colour& c = assets::sideColour(side);
            ok &= assets::writeBall(file(out, c.texture), c.rgb, std::nullopt, scale);
        }
        ok &= assets::writeHeptagon(file(out, "heptagon.png"), false, scale);
        // The same pictures with the colour-blind symbols, under the same names in their folder.
        for (int side = 1; side <= assets::kSides; ++side) {
            const assets::Colour& c = assets::sideColour(side);
            ok &=
                assets::writeBall(file(symbols, c.texture), c.rgb, assets::sideSymbol(side), scale);
        }
        ok &= assets::writeHeptagon(file(symbols, "heptagon.png"), true, scale);
        ok &= assets::writeTitle(file(out, "title.png"), bold.face(), scale);
        for (const ButtonArt& b : kButtons) {
            ok &= assets::writeButton(file(out, b.file), b.text,
                                      assets::sideColour(b.colourSide).rgb, bold.face(), scale);
        }
    }
    // Pictures at 1x only: the shadow (a soft blur, the same enlarged), the square button
    // (already 4 px per unit at its scale) and the window's icon (the desktop scales it).
    ok &= assets::writeShadow((out / "shadow.png").string());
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
