// The play scene: the heptagon of seven sides, the ball, the score label, the taps that turn the
// heptagon, the contact rule, scoring and the loss.
//
// Invariants:
// - Node tags carry the meaning: the floor 0, the sides 1..7 (segments[k - 1]), the ball its
//   colour 8..14; a ball with tag b matches only the side with tag b - 7. The ball's body keeps
//   tag 8 for the whole game.
// - A colour change comes in two steps: the ball's texture at the hit, its tag 0.25 s later
//   through the timer setTag8..setTag14, which also lifts contactLocked. At most one colour timer
//   is pending at any time.
// - The loss sequence runs exactly once per scene, in the first frame update after a miss, and
//   pushes the results scene; wrongSideHit is never cleared.
// - The layer owns its children; every field is a non-owning pointer to one of them (or to the
//   body a child owns), but the run's game state, which it is handed and which outlives it.
// - It emits the game's typed events through that game state: GameStarted in init(), a
//   PointScored with each point, GameLost in the loss sequence.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/physics/physics_body.h"
#include "engine/scene_graph/color_layer.h"
#include "engine/scene_graph/label.h"
#include "engine/scene_graph/scene.h"
#include "engine/scene_graph/sprite.h"
#include "game/game.h"
#include "scenes/colour_timers.h"

struct Turn;

class GameScene : public engine::ColorLayer {
public:
    // `game`: the run's game state (not owned; it outlives the engine).
    GameScene(engine::Engine& engine, game::Game& game);
    ~GameScene() override;

    // A physics scene of `engine` named "GameScene" (gravity (0, -1500), no debug drawing)
    // holding one built GameScene layer. If the layer cannot be built the log says so and the
    // scene stays empty.
    static std::unique_ptr<engine::Scene> createScene(engine::Engine& engine, game::Game& game);
    // A built layer of `engine` named "GameScene", or null when its initialisation fails.
    static std::unique_ptr<GameScene> create(engine::Engine& engine, game::Game& game);

    // The per-frame update: the score label, the ball back on the centre line, and the loss
    // sequence after a miss. `dt` is ignored.
    void update(float dt);
    // Builds the scene (listeners, "GameScreenCalled", the score start, floor, sides, ball,
    // label, update). False only when the colour layer cannot be initialised.
    bool init();
    // Turns the heptagon one side (mode 0: counter-clockwise unless the game is over; mode 1: by
    // the tapped half, one turn at a time). Always true: the layer claims every touch.
    bool onTouchBegan(const engine::Touch& touch);
    // Does nothing.
    void onTouchEnded(const engine::Touch& touch);

    // The contact rule: a ball on the side of its colour is a hit (kick, point, new colour), on
    // anything else a miss (wrongSideHit). Always true: no contact is vetoed.
    bool onContactBegin(engine::PhysicsContact& contact);
    // Ends a mode-1 turn: TOUCH_LOCK = false. `sender` is ignored.
    void touchRelease(engine::Node* sender);
    // One point in the current mode, with that mode's two point sounds taking turns.
    void point();

    // Colour timers: the ball's node tag becomes 8..14 and contactLocked false. `dt` is ignored.
    void setTag8(float dt);
    void setTag9(float dt);
    void setTag10(float dt);
    void setTag11(float dt);
    void setTag12(float dt);
    void setTag13(float dt);
    void setTag14(float dt);

    // The ball tag after a hit of a ball with tag `current` and the draw r (0..5): 9 + r, or
    // green (8) when that equals `current`.
    static int nextBallTag(int current, int r);

private:
    // Tests reach the fields through this.
    friend struct GameSceneTestAccess;

    // The building steps of init(), in their order.
    void readVisibleArea();
    void addTapListener();
    void addContactRule();
    // The game's seed (when the run gives one), the current mode's score from 0, or, after a free
    // life, kept (logged; REWARD_USED cleared); then GameStarted.
    void startScore();
    void addFloor();
    void addSides();
    void addBall();
    void addScoreLabel();
    // The heptagon's centre: the middle of the visible area.
    engine::Vec2 centre() const;

    void hit();
    // Starts `t` on all seven sides; with `release`, the seventh side's sequence ends with
    // touchRelease.
    void turn(const Turn& t, bool release);
    void lose();
    // The back key ends the run during the game: the best scores are saved and the game is
    // counted as the loss sequence and the results scene would, and GameLost says it ended so.
    void endedByBack();
    // This scene's game is over: the back key no longer keeps it.
    void endInProgress();
    // Saves every mode's better best score (each write flushed); whether the current mode's was.
    bool saveBests();
    void setBallTag(int tag);
    // Plays the sound effect `file` through this layer's engine.
    void play(const char* file);
    // setTag8..setTag14 by tag.
    static const ColourTimers<GameScene>& colourTimers();
    // Shows `score` in the score label; it is formatted only when it differs from the last one.
    void showScore(int score);

    game::Game& game_;
    Universal& u_;  // game_'s shared values
    engine::Size visibleSize;
    engine::Vec2 visibleOrigin;
    engine::Sprite* ball = nullptr;
    bool wrongSideHit = false;
    bool contactLocked = false;
    engine::PhysicsBody* ballBody = nullptr;
    std::array<engine::Sprite*, 7> segments{};
    std::array<engine::PhysicsBody*, 7> segmentBodies{};
    engine::Label* scoreLabel = nullptr;
    std::int32_t pointToggle = 0;
    // Its game is being played (built, not lost, not ended by the back key).
    bool inProgress_ = false;

    // The number the score label shows, so the per-frame update formats only a new score.
    int shownScore_ = 0;
};
