// Figures of a game's inputs that tell a person from a machine, and the review rule built on
// them (docs/scores.md, "Figures and review").
//
// The figures are read from what the verifier saw while it played the replay: each press (a tap,
// a touch beginning, a key that taps) with its frame, and each point's frame (the frame the ball
// takes its new colour, which the screen shows at once). A game whose figures no person reaches
// is held for review instead of ranked.
//
// Invariants: figures() is a pure function of its inputs; review() never holds a game for lack
// of data: the median and the share of quick answers are judged from kMinAnswers answered
// colours on; a game without answers (lost before its first new colour was answered) is judged
// on its tap rate alone. Frames are 60 a second.
#pragma once

#include <string>
#include <vector>

namespace scores {

// One press of the game, as the verifier played it.
struct Press {
    long frame = 0;
    // Where it landed, design units; meaningful only for a pointer press.
    float x = 0;
    float y = 0;
    // A touch or a click (true), or a key that taps (false, which always lands at one place).
    bool pointer = true;
};

// What the verifier saw of a game's inputs.
struct GameInputs {
    std::vector<Press> presses;     // in frame order
    std::vector<long> pointFrames;  // the frame of each point, in order
    long frames = 0;                // frames the game ran
};

struct Figures {
    // Colour changes answered: points followed by a press before the next point.
    int answers = 0;
    // The median time from a new colour to the first press after it, ms (0: no answers).
    double medianReactionMs = 0;
    // The share of answers faster than kFastMs (0 to 1).
    double fastShare = 0;
    // The slowest answer, ms (0: no answers).
    double slowestReactionMs = 0;
    // How much the answers vary: their interquartile range, ms (0: under kMinAnswers).
    double reactionSpreadMs = 0;
    // The most presses within any one second.
    int maxPressesPerSecond = 0;
    // The share of pointer presses at the one exact position used most (0 to 1; 0 when fewer
    // than kMinAnswers pointer presses). Recorded for review, never a reason to hold: a mouse
    // left still in mode 0 lands every click at one place.
    double samePositionShare = 0;
    int presses = 0;
};

// Answers needed before the median and the share of quick answers are judged.
constexpr int kMinAnswers = 8;
// Quicker than this (ms, two frames) is no person's answer to a new colour but by chance: a game
// with answers all this quick is held from kMinInstantAnswers answers on (one such answer is
// a tap that happened to come just then).
constexpr double kInstantMs = 35;
constexpr int kMinInstantAnswers = 2;
// No person's median answer to a new colour is quicker (ms): simple visual reaction times are
// 150-250 ms at the fastest, and this is a choice (which way, how many turns).
constexpr double kMinMedianReactionMs = 150;
// An answer quicker than this (ms) is an anticipation or a machine's.
constexpr double kFastMs = 100;
// The share of answers under kFastMs beyond which a game is held.
constexpr double kMaxFastShare = 0.25;
// A person's answers vary by more than this (interquartile range, ms): simple reaction times
// spread by some 30-60 ms at least, and a frame is 17 ms.
constexpr double kMinSpreadMs = 20;
// More presses than this in one second is beyond a person's tapping (about 10-14 a second).
constexpr int kMaxPressesPerSecond = 16;

Figures figures(const GameInputs& inputs);

// Why a game with these figures is held for review (one line), or "" when it may be ranked.
std::string review(const Figures& f);

// The figures as one JSON object's text (kept with the game for its review).
std::string figuresJson(const Figures& f);

}  // namespace scores
