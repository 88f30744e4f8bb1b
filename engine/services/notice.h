// A short note over the game ("Sound off", "Symbols on") that tells the player a setting has
// changed, for a fixed number of frames.
//
// Invariants:
// - One note at a time: a newer one replaces the one showing and starts its time again.
// - It shows in the pictures of NoticeDef::frames frames from the frame it was given in, that
//   one included, fading out over the last NoticeDef::fadeFrames; it counts game frames (the
//   engine's pictureFrame: a frame's picture is the same presented in its tick or taken after
//   it), not seconds.
// - It is drawn after the running scene (above it, below nothing of the game's), centred at
//   NoticeDef::y on the layout; a def without a font shows nothing.
// - Nothing of the game reads it: a run that never changes a setting draws, traces and dumps
//   exactly as before.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/platform.h"

namespace engine {

class TextureCache;

// How notes look and what they say.
struct NoticeDef {
    // Font asset of the note; empty (the default): notes are not shown.
    std::string font;
    // Font size, design units; default 40.
    float fontSize = 40.0f;
    // Text colour; default a dark grey that reads on the game's white.
    Color3 color{70, 70, 70};
    // Height of the note's centre above the bottom of the layout, design units; default 110
    // (below the play area, clear of every button).
    float y = 110.0f;
    // Frames a note shows, fade included; default 105 (1.75 s).
    int frames = 105;
    // Frames at the end over which it fades out; default 15.
    int fadeFrames = 15;
    // The texts for each setting as it is after the change.
    std::string soundOff = "Sound off";
    std::string soundOn = "Sound on";
    std::string symbolsOn = "Symbols on";
    std::string symbolsOff = "Symbols off";
};

class Notice {
public:
    explicit Notice(const NoticeDef& def) : def_(def) {}

    const NoticeDef& def() const { return def_; }

    // Shows `text` from frame `frame` on, measured with `textures` (the size the dump shows).
    void show(const std::string& text, int frame, TextureCache& textures);
    // Whether a note shows at frame `frame`.
    bool showing(int frame) const;
    // The note's text while one shows at `frame`, else empty.
    std::string text(int frame) const { return showing(frame) ? text_ : std::string(); }
    // Appends the note's draw command to `frame` as it looks at frame `at`, if one shows.
    void appendDrawing(DrawList& frame, int at) const;
    // {"text", "frames_left", "x", "y", "width", "height", "opacity"} while one shows, else null.
    nlohmann::json dump(int frame, float layoutWidth) const;

private:
    std::uint8_t opacityAt(int frame) const;

    NoticeDef def_;
    std::string text_;
    Size size_;
    int shownAt_ = 0;
    bool given_ = false;
};

}  // namespace engine
