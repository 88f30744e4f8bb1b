#include "scenes/results/game_over.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "game/host_messages.h"
#include "game/modes.h"
#include "game/text_styles.h"
#include "game/universal.h"
#include "scenes/play/game_scene.h"
#include "scenes/scene_factory.h"

namespace {

// The results scene's demonstration bounces gently: its world pulls harder than the title's.
constexpr float kGravityY = -2600.0f;
constexpr float kBounceImpulseY = 2000.0f;

// Spacing of the button column, as a multiple of a button's height.
constexpr double kButtonStep = 1.15;
// Slide-in of the labels and the square button, seconds.
constexpr float kSlideSeconds = 0.5f;

const engine::Color3 kLabelColour{85, 85, 85};
constexpr std::uint8_t kLabelOpacity = 150;
constexpr int kLabelZ = 10;
constexpr int kMenuZ = 2;
constexpr const char* kTitleFont = game::kResultsTitleText.font;
constexpr float kTitleFontSize = game::kResultsTitleText.size;
constexpr const char* kNumberFont = game::kResultsNumberText.font;
constexpr float kNumberFontSize = game::kResultsNumberText.size;

// The square button sits small in the top right corner and pulses between these scales.
constexpr float kSquareScale = 0.25f;
constexpr float kSquarePulseScale = 0.27f;
constexpr float kSquarePulseSeconds = 0.4f;

// The share of the gap between the two column centres (W / 3.5 and W / 1.5) that one label may
// take. Both columns stay within it, so on the narrowest screen two five-digit numbers still
// keep a tenth of the gap between them and the screen's edges.
constexpr double kLabelShareOfGap = 0.9;

// The "HIGH SCORE" title shares its height with the square button; on screens narrower than
// about 620 units it ends this far before the square's left edge at the top of its pulse.
constexpr double kTitleGapToSquare = 8.0;

// On-screen numbers.
std::string shown(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

engine::Vec2 at(double x, double y) {
    return engine::Vec2{static_cast<float>(x), static_cast<float>(y)};
}

// Widest a label may be shown on a screen `visibleWidth` units wide.
double labelWidthLimit(double visibleWidth) {
    return kLabelShareOfGap * (visibleWidth / 1.5 - visibleWidth / 3.5);
}

// Scales `label` down (never up) so that its shown width stays within `limit` units; its anchor
// stays where it is. Called again whenever its text changes.
void fitLabel(engine::Label& label, double limit) {
    const double width = label.contentSize().width;
    const double scale = width > limit ? limit / width : 1.0;
    label.setScale(static_cast<float>(scale));
}

// Widest the "HIGH SCORE" title (centred at W / 1.5) may be shown beside a square button of
// content size `square` resting at (W - cw / 5, H - ch / 5), the top of its pulse included.
double titleWidthBesideSquare(double visibleWidth, engine::Size square) {
    const double squareLeft =
        visibleWidth - square.width / 5.0 - kSquarePulseScale * square.width / 2.0;
    return 2.0 * (squareLeft - kTitleGapToSquare - visibleWidth / 1.5);
}

}  // namespace

GameOver::GameOver(engine::Engine& engine, game::Game& game)
    : DemoHost(engine, game, DemoSettings{engine::Vec2{0.0f, kBounceImpulseY}}) {}

GameOver::~GameOver() = default;

std::unique_ptr<GameOver> GameOver::create(engine::Engine& engine, game::Game& game) {
    return createLayer<GameOver>(engine, game, "GameOver");
}

std::unique_ptr<engine::Scene> GameOver::createScene(engine::Engine& engine, game::Game& game) {
    return createLayerScene<GameOver>(engine, game, "GameOver", kGravityY);
}

void GameOver::play(const char* file) {
    engine().sound().play(file);
}

bool GameOver::init() {
    if (!initWithColor(engine::Color4{255, 255, 255, 255})) return false;

    engine::Engine& engine = this->engine();
    const engine::Size visible = engine.director().visibleSize();
    const engine::Vec2 origin = engine.director().visibleOrigin();

    // Count the game; the best scores are read back after the loss sequence flushed them.
    engine::Store& store = engine.store();
    Universal& u = universal();
    // The count stops at the largest int rather than wrapping round to a negative number.
    const int played = store.getInt(kKeyGamesPlayed);
    u.GAMESPLAYED = played < std::numeric_limits<int>::max() ? played + 1 : played;
    store.setInt(kKeyGamesPlayed, u.GAMESPLAYED);
    store.flush();
    u.HIGH_SCORE = store.getInt(kKeyHighScore);
    store.flush();
    u.HIGH_SCORETWO = store.getInt(kKeyHighScoreTwo);
    store.flush();

    sendHostMessage(engine.host(), "GameOverScreenCalled");

    // An advertisement every second game, the two networks taking turns.
    if (u.GAMESPLAYED % 2 == 0) {
        if (u.AD_COUNT == 0) {
            sendHostMessage(engine.host(), "LoadChartboost");
            u.AD_COUNT = 1;
        } else if (u.AD_COUNT == 1) {
            sendHostMessage(engine.host(), "LoadAppZap");
            u.AD_COUNT = 0;
        }
    }

    sendHostMessage(engine.host(), "SubmitScore", HostParams{{"high", hostInt(u.HIGH_SCORE)}});

    // Touches that miss the buttons end here, so nothing behind the layer sees them.
    engine::TouchListener touch;
    touch.began = [](const engine::Touch&) { return true; };
    touch.ended = [](const engine::Touch&) {};
    addTouchListener(std::move(touch));
    addDemoContactListener();

    addScoreLabels(visible, origin);
    addButtons(visible);

    addDemoFloor();
    addDemoShadow();
    demoShadow->setScale(0.01f);
    addDemoBall();
    // The demonstration shows the lost ball's colour; its tag stays blue's, so the first bounce
    // draws from blue's row.
    if (const char* texture = colours::ballTexture(u.BALL_TAG)) {
        demoBall->setTexture(texture);
    }

    scheduleUpdate([this](float dt) { demoStep(dt); });
    return true;
}

void GameOver::addScoreLabels(engine::Size visible, engine::Vec2 origin) {
    // No labels for a value of GAME_STATE that is no mode.
    const Universal& u = universal();
    const Mode* mode = currentMode(u);
    if (mode == nullptr) return;
    const int best = u.*mode->best;
    const int last = u.*mode->score;
    const double W = visible.width;
    const double H = visible.height;
    const double ox = origin.x;

    // Narrow screens shrink a label that would reach into its neighbour's column.
    const double widthLimit = labelWidthLimit(W);
    auto makeLabel = [this, widthLimit](const std::string& text, const char* font, float size,
                                        engine::Vec2 anchor) {
        auto label = engine::Label::createWithTTF(engine(), text, font, size);
        label->setColor(kLabelColour);
        label->setOpacity(kLabelOpacity);
        label->setAnchor(anchor);
        fitLabel(*label, widthLimit);
        return label;
    };
    const engine::Vec2 centre{0.5f, 0.5f};
    const engine::Vec2 topCentre{0.5f, 1.0f};

    // The best score comes in from beyond the right edge, the last score from beyond the left.
    auto highTitle = makeLabel(game::kHighScoreTitle, kTitleFont, kTitleFontSize, centre);
    engine::Size cs = highTitle->contentSize();
    highTitle->setPosition(at(W + cs.width, H - 3.5 * cs.height));
    const engine::Vec2 highTitleTarget = at(W / 1.5, H - 3.5 * cs.height);
    highTitleLabel = addChild(std::move(highTitle), kLabelZ);

    auto bestValue = makeLabel(shown(best), kNumberFont, kNumberFontSize, topCentre);
    cs = bestValue->contentSize();
    bestValue->setPosition(at(W + cs.width, H - 140));
    const engine::Vec2 bestTarget = at(W / 1.5, H - 140);
    bestValueLabel = addChild(std::move(bestValue), kLabelZ);

    auto scoreTitle = makeLabel(game::kScoreTitle, kTitleFont, kTitleFontSize, centre);
    cs = scoreTitle->contentSize();
    scoreTitle->setPosition(at(ox - cs.width, H - 3.5 * cs.height));
    const engine::Vec2 scoreTitleTarget = at(W / 3.5, H - 3.5 * cs.height);
    scoreTitleLabel = addChild(std::move(scoreTitle), kLabelZ);

    auto scoreValue = makeLabel(shown(last), kNumberFont, kNumberFontSize, topCentre);
    cs = scoreValue->contentSize();
    scoreValue->setPosition(at(ox - cs.width, H - 140));
    const engine::Vec2 scoreTarget = at(W / 3.5, H - 140);
    scoreValueLabel = addChild(std::move(scoreValue), kLabelZ);

    highTitleLabel->runAction(engine::moveTo(kSlideSeconds, highTitleTarget));
    scoreTitleLabel->runAction(engine::moveTo(kSlideSeconds, scoreTitleTarget));
    bestValueLabel->runAction(engine::moveTo(kSlideSeconds, bestTarget));
    scoreValueLabel->runAction(engine::moveTo(kSlideSeconds, scoreTarget));
}

// The buttons while they are placed, before the menu takes them over.
struct GameOver::Buttons {
    std::unique_ptr<engine::MenuItemImage> tryAgain;
    std::unique_ptr<engine::MenuItemImage> mode0;
    std::unique_ptr<engine::MenuItemImage> mode1;
    std::unique_ptr<engine::MenuItemImage> leaderboard;
    std::unique_ptr<engine::MenuItemImage> share;
    std::unique_ptr<engine::MenuItemImage> rate;
    std::unique_ptr<engine::MenuItemImage> freeLife;
    std::unique_ptr<engine::MenuItemImage> square;
};

void GameOver::addButtons(engine::Size visible) {
    Buttons buttons = makeButtons();
    placeColumn(buttons, visible);
    placeSquare(*buttons.square, visible);
    fitTitlesBesideSquare(visible.width, buttons.square->contentSize());
    mode0Button = buttons.mode0.get();
    mode1Button = buttons.mode1.get();
    if (const Mode* mode = currentMode(universal())) {
        engine().log().write(mode->resultsLog);
        showModeButton(*mode);
    }
    engine::MenuItemImage* square = buttons.square.get();
    addMenu(std::move(buttons));
    slideAndPulseSquare(*square, visible);
}

GameOver::Buttons GameOver::makeButtons() {
    auto button = [this](const char* texture, void (GameOver::*action)(engine::MenuItemImage*)) {
        return engine::MenuItemImage::create(
            engine(), texture, texture,
            [this, action](engine::MenuItemImage* item) { (this->*action)(item); });
    };
    Buttons b;
    b.tryAgain = button("tryagain.png", &GameOver::menuRestartCallback);
    b.mode0 = button("mode0.png", &GameOver::menuModeCallback);
    b.mode1 = button("mode1.png", &GameOver::menuModeCallback);
    b.leaderboard = button("scores.png", &GameOver::menuLeaderboardCallback);
    b.share = button("share.png", &GameOver::menuShareCallback);
    b.rate = button("rate.png", &GameOver::menuRateCallback);
    b.freeLife = button("freelife.png", &GameOver::menuLifeCallback);
    b.square = button("square.png", &GameOver::menuSquareallback);
    return b;
}

void GameOver::placeColumn(Buttons& b, engine::Size visible) {
    const double W = visible.width;
    const double H = visible.height;
    auto height = [](const engine::Node& node) {
        return static_cast<double>(node.contentSize().height);
    };
    // The column, from the bottom: free life, try again, mode, leaderboard, share, rate. Each
    // button is placed from the one before it.
    b.tryAgain->setPosition(at(W / 2, H / 2.4));
    const double tryAgainY = b.tryAgain->position().y;
    b.mode0->setPosition(at(W / 2, tryAgainY + kButtonStep * height(*b.mode0)));
    // The second mode button takes the first one's place exactly.
    b.mode1->setPosition(at(W / 2, tryAgainY + kButtonStep * height(*b.mode0)));
    b.leaderboard->setPosition(
        at(W / 2, b.mode0->position().y + kButtonStep * height(*b.leaderboard)));
    b.share->setPosition(at(W / 2, b.leaderboard->position().y + kButtonStep * height(*b.share)));
    b.rate->setPosition(at(W / 2, b.share->position().y + kButtonStep * height(*b.rate)));
    b.freeLife->setPosition(at(W / 2, tryAgainY - kButtonStep * height(*b.freeLife)));
}

void GameOver::placeSquare(engine::MenuItemImage& square, engine::Size visible) {
    // Beyond the right edge, small; it slides in once the menu holds it.
    const engine::Size sq = square.contentSize();
    square.setPosition(at(visible.width + sq.width / 5.0, visible.height - sq.height / 5.0));
    square.setScale(kSquareScale);
}

void GameOver::fitTitlesBesideSquare(double visibleWidth, engine::Size square) {
    if (highTitleLabel == nullptr || scoreTitleLabel == nullptr) return;
    // One scale for both titles, so they still read as a pair: the smaller of what keeps
    // "HIGH SCORE" clear of the square and what keeps each title in its column.
    const double columnLimit = labelWidthLimit(visibleWidth);
    const double highWidth = highTitleLabel->contentSize().width;
    const double scoreWidth = scoreTitleLabel->contentSize().width;
    const double highLimit = std::min(columnLimit, titleWidthBesideSquare(visibleWidth, square));
    const double scale = std::min({1.0, highLimit / highWidth, columnLimit / scoreWidth});
    highTitleLabel->setScale(static_cast<float>(scale));
    scoreTitleLabel->setScale(static_cast<float>(scale));
}

void GameOver::addMenu(Buttons b) {
    // Keys and pads walk the buttons as they stand on the screen, from the top: the square, the
    // column from rate down to free life; the focus starts on try again.
    // (Free life is left out of the order by the menu when the menu does not hold it.)
    const std::vector<engine::MenuItemImage*> focusOrder{
        b.square.get(), b.rate.get(),  b.share.get(),    b.leaderboard.get(),
        b.mode0.get(),  b.mode1.get(), b.tryAgain.get(), b.freeLife.get(),
    };
    engine::MenuItemImage* tryAgain = b.tryAgain.get();

    std::vector<std::unique_ptr<engine::MenuItemImage>> items;
    items.push_back(std::move(b.tryAgain));
    items.push_back(std::move(b.leaderboard));
    items.push_back(std::move(b.rate));
    items.push_back(std::move(b.share));
    items.push_back(std::move(b.mode0));
    items.push_back(std::move(b.mode1));
    // A game played on a free life offers no second one.
    if (!universal().REWARD_PRESSED) items.push_back(std::move(b.freeLife));
    items.push_back(std::move(b.square));
    auto menu = engine::Menu::create(engine(), std::move(items));
    menu->setPosition(engine::Vec2{0.0f, 0.0f});
    menu->setFocusOrder(focusOrder);
    menu->setFirstFocus(tryAgain);
    addChild(std::move(menu), kMenuZ);
}

void GameOver::slideAndPulseSquare(engine::MenuItemImage& square, engine::Size visible) {
    const engine::Size sq = square.contentSize();
    square.runAction(engine::moveTo(
        kSlideSeconds, at(visible.width - sq.width / 5.0, visible.height - sq.height / 5.0)));
    square.runAction(engine::repeatForever(
        engine::sequenceOf(engine::scaleTo(kSquarePulseSeconds, kSquarePulseScale),
                           engine::scaleTo(kSquarePulseSeconds, kSquareScale))));
}

void GameOver::menuRestartCallback(engine::MenuItemImage*) {
    engine().director().pushScene(GameScene::createScene(engine(), game()));
}

void GameOver::menuModeCallback(engine::MenuItemImage*) {
    Universal& u = universal();
    const Mode* mode = currentMode(u);
    if (mode == nullptr) return;
    const Mode& next = kModes[static_cast<std::size_t>(mode->next)];
    play(next.switchSound);
    u.GAME_STATE = next.state;
    // A free life taken in the other mode continues no game of this one.
    u.REWARD_USED = false;
    showModeButton(next);
    showNumbers(u.*next.best, u.*next.score);
}

void GameOver::showModeButton(const Mode& mode) {
    mode0Button->setVisible(mode.state == 0);
    mode1Button->setVisible(mode.state == 1);
}

void GameOver::showNumbers(int best, int last) {
    const double limit = labelWidthLimit(engine().director().visibleSize().width);
    bestValueLabel->setString(shown(best));
    fitLabel(*bestValueLabel, limit);
    scoreValueLabel->setString(shown(last));
    fitLabel(*scoreValueLabel, limit);
}

void GameOver::menuLeaderboardCallback(engine::MenuItemImage*) {
    play("point1.mp3");
    sendHostMessage(engine().host(), "ShowLeaderboard");
}

void GameOver::menuShareCallback(engine::MenuItemImage*) {
    const Universal& u = universal();
    if (const Mode* mode = currentMode(u)) {
        sendHostMessage(engine().host(), "LoadShare",
                        HostParams{{"score", hostInt(u.*mode->score)}});
    }
    play("point1.mp3");
}

void GameOver::menuRateCallback(engine::MenuItemImage*) {
    play("point1.mp3");
    sendHostMessage(engine().host(), "LoadRate");
}

void GameOver::menuLifeCallback(engine::MenuItemImage*) {
    play("point1.mp3");
    sendHostMessage(engine().host(), "ShowVideoAd");
    Universal& u = universal();
    u.REWARD_PRESSED = true;
    u.REWARD_USED = true;
    if (const Mode* mode = currentMode(u)) {
        game().emit(game::FreeLifeUsed{mode->state, u.*mode->score});
    }
}

void GameOver::menuSquareallback(engine::MenuItemImage*) {
    play("point1.mp3");
    sendHostMessage(engine().host(), "LoadSquare");
}
