#include "platform/viewer_controls.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

// The bar's layout, design units: the button on the left, the track beside it at `kRowY`, the
// clock on the right; the speed and the note on the row below.
constexpr float kButtonWidth = 110.0f;
constexpr float kRowY = 85.0f;
constexpr float kLowerRowY = 32.0f;
constexpr float kTrackLeft = 130.0f;
constexpr float kClockWidth = 210.0f;
constexpr float kTrackHeight = 10.0f;
constexpr float kKnob = 18.0f;
constexpr float kKnobHeight = 44.0f;
// A press this close beside the track's ends still takes the track.
constexpr float kTrackSlack = 20.0f;
constexpr engine::Color4 kBarColor{0, 0, 0, 170};
constexpr engine::Color4 kTrackColor{255, 255, 255, 90};
constexpr engine::Color4 kPlayedColor{255, 255, 255, 255};
constexpr engine::Color3 kWhite{255, 255, 255};
constexpr engine::Color3 kSoft{210, 210, 210};

float trackRight(const engine::Size& visible) {
    return std::max(kTrackLeft + 1.0f, visible.width - kClockWidth);
}

engine::DrawCommand rect(float x, float y, float w, float h, engine::Color4 fill) {
    engine::DrawCommand c;
    c.kind = engine::DrawCommand::Kind::Rect;
    c.position = {x, y};
    c.anchor = {0.0f, 0.0f};
    c.size = {w, h};
    c.fill = fill;
    return c;
}

engine::DrawCommand label(const std::string& font, float size, std::string text, float x, float y,
                          float anchorX, engine::Color3 color) {
    engine::DrawCommand c;
    c.kind = engine::DrawCommand::Kind::Label;
    c.font = font;
    c.fontSize = size;
    c.text = std::move(text);
    c.position = {x, y};
    c.anchor = {anchorX, 0.5f};
    c.color = color;
    return c;
}

std::string speedText(float speed) {
    if (speed == 0.25f) return "0.25x";
    if (speed == 0.5f) return "0.5x";
    return std::to_string(static_cast<int>(std::lround(speed))) + "x";
}

}  // namespace

std::vector<ViewerRequest> ViewerControls::take() {
    return std::exchange(asked_, {});
}

BarPart barPartAt(const engine::Vec2& point, const engine::Size& visible) {
    if (point.y < 0.0f || point.y > kViewerBarHeight || point.x < 0.0f || point.x > visible.width) {
        return BarPart::None;
    }
    if (point.x < kButtonWidth) return BarPart::Button;
    if (point.x >= kTrackLeft - kTrackSlack && point.x <= trackRight(visible) + kTrackSlack) {
        return BarPart::Track;
    }
    return BarPart::None;
}

long trackFrameAt(float x, const engine::Size& visible, long frames) {
    const float share = (x - kTrackLeft) / (trackRight(visible) - kTrackLeft);
    const float clamped = std::clamp(share, 0.0f, 1.0f);
    return std::lround(clamped * static_cast<float>(std::max(frames, 0L)));
}

void appendViewerBar(const ViewerBar& bar, const engine::Size& visible, const std::string& font,
                     const std::string& note, engine::DrawList& out) {
    const float right = trackRight(visible);
    const float share =
        bar.frames > 0
            ? std::clamp(static_cast<float>(bar.frame) / static_cast<float>(bar.frames), 0.0f, 1.0f)
            : 0.0f;
    const float at = kTrackLeft + share * (right - kTrackLeft);
    out.commands.push_back(rect(0.0f, 0.0f, visible.width, kViewerBarHeight, kBarColor));
    // The button offers what a press does: two bars to pause, a triangle's stand-in to play.
    if (bar.paused) {
        out.commands.push_back(label(font, 56.0f, ">", kButtonWidth / 2.0f, kRowY, 0.5f, kWhite));
    } else {
        for (const float x : {40.0f, 62.0f}) {
            out.commands.push_back(rect(x, kRowY - 22.0f, 12.0f, 44.0f, kPlayedColor));
        }
    }
    out.commands.push_back(rect(kTrackLeft, kRowY - kTrackHeight / 2.0f, right - kTrackLeft,
                                kTrackHeight, kTrackColor));
    out.commands.push_back(
        rect(kTrackLeft, kRowY - kTrackHeight / 2.0f, at - kTrackLeft, kTrackHeight, kPlayedColor));
    out.commands.push_back(
        rect(at - kKnob / 2.0f, kRowY - kKnobHeight / 2.0f, kKnob, kKnobHeight, kPlayedColor));
    out.commands.push_back(label(font, 28.0f, clockOf(bar.frame) + " / " + clockOf(bar.frames),
                                 visible.width - 20.0f, kRowY, 1.0f, kWhite));
    out.commands.push_back(
        label(font, 26.0f, speedText(bar.speed), kButtonWidth / 2.0f, kLowerRowY, 0.5f, kSoft));
    if (!note.empty()) {
        out.commands.push_back(label(font, 24.0f, note, (kTrackLeft + visible.width) / 2.0f - 40.0f,
                                     kLowerRowY, 0.5f, kSoft));
    }
}

std::string clockOf(long frames) {
    const long seconds = std::max(frames, 0L) / 60;
    const long s = seconds % 60;
    return std::to_string(seconds / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

}  // namespace platform
