// The attract-mode demonstration: a ball that bounces on an invisible floor and takes a new
// colour at every bounce, with a shadow that shrinks as the ball rises. One piece of code for
// the title and the results scene; a host layer derives from DemoHost, calls the set-up steps
// while it is built and passes its own settings.
//
// Demonstration colours are numbered 0..6 (blue, gray, green, orange, purple, red, yellow); the
// ball's node tag holds its colour, the floor's node tag is 3. The colour changes in two steps:
// the texture at the bounce, the tag 0.25 s later through the timer setTag0..setTag6, which also
// lifts demoContactLocked.
#pragma once

#include "engine/physics/physics_body.h"
#include "engine/scene_graph/color_layer.h"
#include "engine/scene_graph/sprite.h"
#include "game/game.h"
#include "scenes/colour_timers.h"

struct DemoSettings {
    // Impulse applied to the ball at every bounce: (0, 9000) on the title, (0, 2000) on the
    // results screen.
    engine::Vec2 impulse{0.0f, 9000.0f};
};

class DemoHost : public engine::ColorLayer {
public:
    // Texture of demonstration colour 0..6; "blue.png" for any other value.
    static const char* demoTexture(int colour);
    // The colour after a bounce from colour c with draw r (0..5): r + 1, or 0 when that equals c.
    static int nextDemoColour(int c, int r);

protected:
    // `game`: the run's game state, which the host layer reads and writes (not owned).
    DemoHost(engine::Engine& engine, game::Game& game, DemoSettings settings)
        : ColorLayer(engine), game_(game), settings_(settings) {}

    // The run's game state and its shared values.
    game::Game& game() { return game_; }
    Universal& universal() { return game_.universal(); }

    // Set-up reads the visible size (w, h) and origin (ox, oy) from the director each time.

    // Set-up step 1: the floor (empty sprite, box 1000 x 800, tag 3) at (w/2, oy - h/7.5).
    void addDemoFloor();
    // Set-up step 2: the shadow at (w/2 + ox, h/6 + oy).
    void addDemoShadow();
    // Set-up step 3: the blue ball (tag 0) at (w/2 + ox, h/3 + oy), scale 1.2, circle radius 25,
    // mass 0.9, rotation off, speed limit 800; then demoContactLocked = false.
    void addDemoBall();
    // The contact-begin handler; always true.
    bool demoContact(engine::PhysicsContact& contact);
    // The per-frame step: rescales the shadow from the ball's height.
    void demoStep(float dt);
    // Registers the contact listener on this layer (scene-graph priority).
    void addDemoContactListener();

    void setTag0(float dt);
    void setTag1(float dt);
    void setTag2(float dt);
    void setTag3(float dt);
    void setTag4(float dt);
    void setTag5(float dt);
    void setTag6(float dt);

    engine::Sprite* demoBall = nullptr;
    engine::Sprite* demoShadow = nullptr;
    engine::PhysicsBody* demoBallBody = nullptr;
    bool demoContactLocked = false;

private:
    // Tests reach the contact handler, the per-frame step and the fields through this.
    friend struct DemoHostTestAccess;

    // One bounce from colour c: draw, texture at once, tag timer in 0.25 s, impulse.
    void bounce(int colour);
    // Timer N: unschedules itself, sets the ball's tag to N and lifts the guard.
    void setDemoTag(int colour);
    // setTag0..setTag6 by colour.
    static const ColourTimers<DemoHost>& colourTimers();
    game::Game& game_;
    DemoSettings settings_;
};
