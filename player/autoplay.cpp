#include "player/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace player {
namespace {

constexpr float kSideDegrees = 360.0f / 7.0f;
// A turn of the bottom side can catch the ball's corner only while the ball is within about 20
// units of its bounce height; turns start above twice that.
constexpr float kSafeHeight = 40.0f;
// A turn started more than this many frames ago that has not shown its end is given up on.
constexpr int kTurnPatienceFrames = 30;
// A turn is over when the angle has come to its end: a turn lands on its end angle to within float
// rounding, while one frame before the end it can still be a degree short (a turn of 0.085 s
// moves 98 % of the way in its first five frames). Or when the angle stopped close to the end.
constexpr float kTurnEndDegrees = 0.25f;
constexpr float kTurnStoppedDegrees = 5.0f;
// How far from an exact side position a resting heptagon may be: turns add up in single
// precision, so after many of them the angle drifts (half a degree after 1300 turns); a turn
// stopped half-way is 25 degrees away.
constexpr float kSideToleranceDegrees = 5.0f;

void defaultReport(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

int sideAtBottom(float rotation) {
    const long n = std::lround(-rotation / kSideDegrees);
    return static_cast<int>(((n % 7) + 7) % 7) + 1;
}

bool atSidePosition(float rotation, float toleranceDegrees) {
    const float r = rotation / kSideDegrees;
    return std::fabs(r - std::round(r)) * kSideDegrees <= toleranceDegrees;
}

Autoplayer::Autoplayer(AutoplayDef def) : def_(std::move(def)) {
    if (!def_.report) def_.report = defaultReport;
    if (def_.mode != 0 && def_.mode != 1) def_.mode = 0;
    if (def_.thinkFrames < 1) def_.thinkFrames = 1;
}

void Autoplayer::collect(engine::Engine& engine, int frame, std::vector<engine::InputEvent>& out) {
    look(engine, screen_);
    if (screen_.kind != previous_) {
        if (previous_ == ScreenKind::Play) endGame(frame);
        if (screen_.kind == ScreenKind::Play) {
            tracker_.newBall();
            turning_ = false;
            current_ = GameRecord{};
            current_.mode = knownMode_;
            current_.startFrame = frame;
            losingOnPurpose_ = knownMode_ != def_.mode;
        }
        previous_ = screen_.kind;
        screenSince_ = frame;
    }
    switch (screen_.kind) {
        case ScreenKind::Title:
            onTitle(frame, out);
            break;
        case ScreenKind::Play:
            onPlay(frame, out);
            break;
        case ScreenKind::Results:
            onResults(frame, out);
            break;
        case ScreenKind::Unknown:
            break;
    }
}

void Autoplayer::onTitle(int frame, std::vector<engine::InputEvent>& out) {
    if (frame - screenSince_ < def_.thinkFrames) return;
    if (lastPress_ >= 0 && frame - lastPress_ < def_.thinkFrames) return;
    // Every game started from the title is played in mode 0.
    knownMode_ = 0;
    lastPress_ = frame;
    tap({screen_.visibleSize.width / 2, screen_.visibleSize.height / 4}, out);
}

void Autoplayer::onResults(int frame, std::vector<engine::InputEvent>& out) {
    if (frame - screenSince_ < def_.thinkFrames) return;
    if (lastPress_ >= 0 && frame - lastPress_ < def_.thinkFrames) return;
    const Button* mode0 = screen_.button("mode0.png");
    const Button* mode1 = screen_.button("mode1.png");
    const int shown = mode0 ? 0 : mode1 ? 1 : knownMode_;
    lastPress_ = frame;
    if (shown != def_.mode && (mode0 || mode1)) {
        tap((mode0 ? mode0 : mode1)->position, out);
        return;
    }
    if (const Button* again = screen_.button("tryagain.png")) {
        knownMode_ = shown;
        tap(again->position, out);
    }
}

int Autoplayer::wantedSide(int bottom) const {
    const int ballSide = sideOfTexture(screen_.ballTexture);
    const bool lose =
        losingOnPurpose_ ||
        (def_.loseAtScore > 0 && std::atoi(screen_.scoreText.c_str()) >= def_.loseAtScore);
    if (!lose) return ballSide;
    return ballSide == bottom ? bottom % 7 + 1 : bottom;
}

void Autoplayer::onPlay(int frame, std::vector<engine::InputEvent>& out) {
    if (!screen_.hasBall || !screen_.hasHeptagon) return;
    // Until a bounce has been seen, guess that the ball bounces a third of the picture below
    // the heptagon's centre.
    tracker_.guessContactY(screen_.heptagonCentre.y - screen_.heptagonSize.height / 3);
    tracker_.observe(frame, screen_.ball.y);
    const float rotation = screen_.heptagonRotation;
    current_.score = std::atoi(screen_.scoreText.c_str());
    current_.ballTexture = screen_.ballTexture;
    current_.ballY = screen_.ball.y;
    current_.ballVy = tracker_.vy();
    current_.rotation = rotation;
    current_.bottomSide = sideAtBottom(rotation);

    if (screen_.ballTexture != seenTexture_) {
        seenTexture_ = screen_.ballTexture;
        colourSince_ = frame;
        ++colours_;
        colourWait_ =
            def_.reactionFrames > 0 ? std::max(1, def_.reactionFrames + (colours_ * 5) % 7 - 3) : 0;
    }
    const bool still = rotation == lastRotation_;
    lastRotation_ = rotation;
    if (turning_) {
        const float off = std::fabs(rotation - turnTarget_);
        const bool done = off <= kTurnEndDegrees || (still && off < kTurnStoppedDegrees);
        if (!done && frame - turnTapFrame_ <= kTurnPatienceFrames) return;
        turning_ = false;
    }
    // Someone else's turn, or one that stopped between two sides: wait until it settles.
    if (!atSidePosition(rotation, kSideToleranceDegrees)) return;

    const int bottom = sideAtBottom(rotation);
    const int want = wantedSide(bottom);
    if (want == 0 || want == bottom) return;
    // A person sees the new colour before turning for it.
    if (frame - colourSince_ < colourWait_) return;
    // Just bounced: let the ball rise clear of the sides before turning them.
    if (tracker_.vy() > 0.0f && tracker_.height() < kSafeHeight) return;

    const int ccwTurns = (want - bottom + 7) % 7;
    const bool clockwise = knownMode_ == 1 && ccwTurns > 3;
    const float w = screen_.visibleSize.width;
    const float h = screen_.visibleSize.height;
    turning_ = true;
    turnTapFrame_ = frame;
    current_.lastTapFrame = frame;
    if (clockwise) {
        turnTarget_ = rotation + kSideDegrees;
        tap({w * 0.75f, h / 2}, out);
    } else {
        // Left half: counter-clockwise in mode 1, and any tap is in mode 0.
        turnTarget_ = rotation - kSideDegrees;
        tap({w * 0.25f, h / 2}, out);
    }
}

void Autoplayer::endGame(int frame) {
    current_.lossFrame = frame;
    current_.onPurpose =
        losingOnPurpose_ || (def_.loseAtScore > 0 && current_.score >= def_.loseAtScore);
    ++totals_.games;
    totals_.onPurpose += current_.onPurpose ? 1 : 0;
    if (current_.score > totals_.bestScore) totals_.bestScore = current_.score;
    totals_.points += current_.score;
    if (recent_.size() == kKeptGames) recent_.pop_front();
    recent_.push_back(current_);
    const GameRecord& g = current_;
    char line[400];
    std::snprintf(line, sizeof line,
                  "autoplay: game %d in mode %d lost at frame %d with score %d after %d frames%s; "
                  "ball %s at y %.1f moving %.2f per frame, side %d at the bottom, heptagon at "
                  "%.2f degrees, last tap in frame %d",
                  totals_.games, g.mode, g.lossFrame, g.score, g.lossFrame - g.startFrame,
                  g.onPurpose ? " (on purpose)" : "", g.ballTexture.c_str(), g.ballY, g.ballVy,
                  g.bottomSide, g.rotation, g.lastTapFrame);
    def_.report(line);
}

void Autoplayer::tap(engine::Vec2 at, std::vector<engine::InputEvent>& out) {
    engine::InputEvent down;
    down.type = engine::InputEvent::Type::TouchDown;
    down.position = at;
    engine::InputEvent up = down;
    up.type = engine::InputEvent::Type::TouchUp;
    out.push_back(down);
    out.push_back(up);
    ++taps_;
}

}  // namespace player
