// The built-in player behind --autoplay. Each frame it looks at the screen (player/screen.h) and
// taps like a person: a touch that begins and ends in the same frame, at a design position.
//
// - Title: taps the middle of the screen.
// - Play: reads the ball's shown colour and the heptagon's angle, and turns the side of that
//   colour to the bottom before the ball comes down. Mode 0 turns counter-clockwise only and
//   waits for each turn to finish before the next tap; mode 1 takes the shorter way, one turn at
//   a time (left half counter-clockwise, right half clockwise). Turns start only while the ball
//   is well above the sides and has time to stay there for a whole turn.
// - Results: presses the mode button while the mode shown is not the one wanted, then try again.
//
// The title always starts a game in mode 0 and the play screen does not show the mode, so when
// mode 1 is wanted the player loses its first game on purpose (the first ball lands on a wrong
// side) to reach the results screen and its mode button.
//
// Invariants: the player never reads the shared game state, the random source or physics
// bodies; it decides from what is drawn and acts only through the events it appends. What it
// keeps of finished games is bounded: the last kKeptGames records and running totals; every game
// also goes to the report as it ends.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/input_source.h"
#include "player/ball_tracker.h"
#include "player/screen.h"

namespace player {

// One finished game, as the player saw it.
struct GameRecord {
    int mode = 0;             // the mode the player believed it played
    int score = 0;            // the last score shown on the play screen
    int startFrame = 0;       // frame of the first play screen
    int lossFrame = 0;        // frame in which the results screen first showed
    std::string ballTexture;  // the ball's colour when last seen
    int bottomSide = 0;       // side at the bottom when last seen (1..7)
    float ballY = 0.0f;       // ball height when last seen
    float ballVy = 0.0f;      // its speed, units per frame
    float rotation = 0.0f;    // heptagon angle when last seen
    int lastTapFrame = -1;    // the last tap on the play screen
    bool onPurpose = false;   // lost on purpose (to reach the mode button, or `loseAtScore`)
};

// Counts over every game finished so far.
struct GameTotals {
    int games = 0;         // games finished
    int onPurpose = 0;     // of them, lost on purpose
    int bestScore = 0;     // the best last score shown
    long long points = 0;  // the sum of the last scores shown
    int accidental() const { return games - onPurpose; }
};

struct AutoplayDef {
    // The mode to play, 0 or 1.
    int mode = 0;
    // Frames to wait on the title and results screens before pressing (a person's pause).
    int thinkFrames = 30;
    // Lose on purpose once the score shown reaches this value; 0: never. Lets long runs and
    // benchmarks play many short games.
    int loseAtScore = 0;
    // Frames to wait after the ball shows a new colour before the first turn that answers it: a
    // person's reaction time (15: 250 ms), varied by up to 3 frames either way from one colour
    // to the next, as a person's is. Default 0: at once, as a machine.
    int reactionFrames = 0;
    // Receives one line per finished game (score, frame and what was on screen at the loss).
    // Default: standard error.
    std::function<void(const std::string&)> report;
};

class Autoplayer : public engine::InputSource {
public:
    explicit Autoplayer(AutoplayDef def = {});

    void collect(engine::Engine& engine, int frame, std::vector<engine::InputEvent>& out) override;

    // How many finished games the player keeps in full.
    static constexpr std::size_t kKeptGames = 100;

    // The last kKeptGames finished games (fewer before that many), oldest first.
    const std::deque<GameRecord>& recentGames() const { return recent_; }
    // Counts over every game finished so far.
    const GameTotals& totals() const { return totals_; }
    // Games finished so far (totals().games).
    int gamesPlayed() const { return totals_.games; }
    // Taps made so far.
    int taps() const { return taps_; }

private:
    void onTitle(int frame, std::vector<engine::InputEvent>& out);
    void onPlay(int frame, std::vector<engine::InputEvent>& out);
    void onResults(int frame, std::vector<engine::InputEvent>& out);
    void endGame(int frame);
    void tap(engine::Vec2 at, std::vector<engine::InputEvent>& out);
    // The side the player wants at the bottom: the ball's, or another one when losing on purpose.
    int wantedSide(int bottom) const;

    AutoplayDef def_;
    Screen screen_;
    ScreenKind previous_ = ScreenKind::Unknown;
    int screenSince_ = 0;  // frame in which the current screen first showed
    int lastPress_ = -1;   // last tap on the title or results screen
    int knownMode_ = 0;    // the mode the next or current game is played in, as last seen
    bool losingOnPurpose_ = false;

    BallTracker tracker_;
    // A turn the player started and waits for: the angle it should end at.
    bool turning_ = false;
    float turnTarget_ = 0.0f;
    int turnTapFrame_ = 0;
    float lastRotation_ = 0.0f;
    // The ball's colour as last seen, and the frame it first showed.
    std::string seenTexture_;
    int colourSince_ = 0;
    int colourWait_ = 0;  // frames to wait for this colour
    int colours_ = 0;     // new colours seen

    GameRecord current_;
    std::deque<GameRecord> recent_;
    GameTotals totals_;
    int taps_ = 0;
};

// Side 1..7 at the bottom of a heptagon turned by `rotation` degrees (side 1 at 0; a
// counter-clockwise turn, negative, brings the next side).
int sideAtBottom(float rotation);
// Whether `rotation` is within `toleranceDegrees` of a side position (a multiple of 360/7).
bool atSidePosition(float rotation, float toleranceDegrees = 0.5f);

}  // namespace player
