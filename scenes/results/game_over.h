// The results scene: counts the game, sends the host requests, shows the scores and the buttons,
// and runs the demonstration in the lost ball's colour.
//
// Built once per lost game by the play scene's loss sequence and pushed over it; never reused.
// While it is built it updates the saved games-played count (flushing after each store access),
// sends "GameOverScreenCalled", an advertising request on every even count ("LoadChartboost" and
// "LoadAppZap" alternating through the run's AD_COUNT) and "SubmitScore" with the mode-0 best
// score. The two number labels always show the current mode's best and last score; exactly one
// mode button is visible in mode 0 or 1. Layout is computed from the visible size and origin and
// the textures' and labels' own content sizes; a label wider than 0.9 of the gap between the two
// column centres is scaled down to that width, so the labels never meet on narrow screens; the
// two titles also shrink together where "HIGH SCORE" would reach under the square button.
#pragma once

#include <memory>

#include "engine/scene_graph/label.h"
#include "engine/scene_graph/menu.h"
#include "engine/scene_graph/scene.h"
#include "scenes/title/demo_host.h"

struct Mode;

class GameOver : public DemoHost {
public:
    // `game`: the run's game state (not owned; it outlives the engine).
    GameOver(engine::Engine& engine, game::Game& game);
    ~GameOver() override;

    // A physics scene of `engine` named "GameOver" (gravity (0, -2600), no debug drawing)
    // holding one built GameOver layer; the scene stays empty (and the log says so) if the layer
    // cannot be built.
    static std::unique_ptr<engine::Scene> createScene(engine::Engine& engine, game::Game& game);
    // A built layer of `engine` named "GameOver", or null when its initialisation fails.
    static std::unique_ptr<GameOver> create(engine::Engine& engine, game::Game& game);

    // Runs the construction steps; false only when the colour layer cannot be initialised.
    bool init();

    // Button actions; the pressed item is not used.
    // Try again: pushes a new play scene.
    void menuRestartCallback(engine::MenuItemImage* sender);
    // Switches the mode (0 <-> 1) with its sound, swaps the mode buttons and shows the new mode's
    // numbers in place. It ends a free life's chance (REWARD_USED cleared): a free life continues
    // only the game it was earned in, never a game of the other mode.
    void menuModeCallback(engine::MenuItemImage* sender);
    // "point1.mp3", then "ShowLeaderboard".
    void menuLeaderboardCallback(engine::MenuItemImage* sender);
    // "LoadShare" with the current mode's last score, then "point1.mp3".
    void menuShareCallback(engine::MenuItemImage* sender);
    // "point1.mp3", then "LoadRate".
    void menuRateCallback(engine::MenuItemImage* sender);
    // "point1.mp3", "ShowVideoAd", then REWARD_PRESSED and REWARD_USED set (FreeLifeUsed): the
    // next game continues the lost game's score.
    void menuLifeCallback(engine::MenuItemImage* sender);
    // "point1.mp3", then "LoadSquare". (The name is the one the game has always used.)
    void menuSquareallback(engine::MenuItemImage* sender);

private:
    struct Buttons;

    void addScoreLabels(engine::Size visible, engine::Vec2 origin);
    // Shows the two numbers in place, each shrunk to fit its column as when it was built.
    void showNumbers(int best, int last);

    // The buttons, in named steps: made, the column placed from the try-again button, the square
    // put beyond the right edge, the current mode's button shown (and logged), all handed to one
    // menu, and the square slid in and set pulsing.
    void addButtons(engine::Size visible);
    Buttons makeButtons();
    static void placeColumn(Buttons& buttons, engine::Size visible);
    static void placeSquare(engine::MenuItemImage& square, engine::Size visible);
    // Scales the two titles down together where "HIGH SCORE" would reach under the square
    // button of content size `square` (narrow screens).
    void fitTitlesBesideSquare(double visibleWidth, engine::Size square);
    void addMenu(Buttons buttons);
    static void slideAndPulseSquare(engine::MenuItemImage& square, engine::Size visible);
    // Shows the mode button of `mode` and hides the other.
    void showModeButton(const Mode& mode);
    // Plays the sound effect `file` through this layer's engine.
    void play(const char* file);

    engine::MenuItemImage* mode0Button = nullptr;
    engine::MenuItemImage* mode1Button = nullptr;
    engine::Label* highTitleLabel = nullptr;
    engine::Label* scoreTitleLabel = nullptr;
    engine::Label* bestValueLabel = nullptr;
    engine::Label* scoreValueLabel = nullptr;
};
