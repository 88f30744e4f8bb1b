// What a person sees on the screen right now, read from the running scene's visible node tree
// through the engine's public API: which screen it is (title, play, results), the ball's shown
// colour and position, the heptagon's angle, the score label and the buttons.
//
// Invariants: only visible nodes are looked at (an invisible node hides its children too); the
// ball's colour is its texture name, never its tag; nothing is read from physics bodies, the
// shared game state or the random source.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

namespace player {

enum class ScreenKind {
    Unknown,  // nothing recognisable (before the first scene, or a screen the player does not know)
    Title,    // the title picture is shown
    Play,     // the heptagon is shown
    Results,  // the try-again button is shown
};

// A button a person could press: its picture and where its centre is, design units.
struct Button {
    std::string texture;
    engine::Vec2 position;
};

struct Screen {
    ScreenKind kind = ScreenKind::Unknown;
    // The visible area, design units.
    engine::Size visibleSize;

    // The play screen's ball: whether one is shown, its texture ("green.png" ...) and centre.
    bool hasBall = false;
    std::string ballTexture;
    engine::Vec2 ball;

    // The heptagon picture: whether it is shown, its centre, its size and its angle (degrees,
    // positive clockwise).
    bool hasHeptagon = false;
    engine::Vec2 heptagonCentre;
    engine::Size heptagonSize;
    float heptagonRotation = 0.0f;

    // Text of the first label shown on the play screen (the score), "" when none.
    std::string scoreText;

    // Visible menu buttons, in draw order.
    std::vector<Button> buttons;

    // The button showing `texture`, or null.
    const Button* button(const char* texture) const;
};

// Reads the running scene into `out` (reusing its storage; cheap enough to run every frame).
void look(engine::Engine& engine, Screen& out);

// Side number 1..7 whose colour `texture` shows ("green.png" -> 1 ... "purple.png" -> 7), 0 for
// any other texture.
int sideOfTexture(const std::string& texture);
// Texture of side 1..7's colour, "" for any other number.
const char* textureOfSide(int side);

}  // namespace player
