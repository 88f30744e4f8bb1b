/*
 * Keeps a single note and works out its visibility, time left and opacity from the frame number
 * passed in, so it needs no update per frame and nothing is cleared when its time is over.
 */
#include "engine/services/notice.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/services/texture_cache.h"

namespace engine {

void Notice::show(const std::string& text, int frame, TextureCache& textures) {
    if (def_.font.empty()) return;
    text_ = text;
    shownAt_ = frame;
    given_ = true;
    size_ = {};
    textures.measureText(def_.font, def_.fontSize, text_, size_);
}

bool Notice::showing(int frame) const {
    // With the default 105 frames, a note given at frame 200 shows in frames 200 to 304.
    return given_ && frame >= shownAt_ && frame - shownAt_ < def_.frames;
}

std::uint8_t Notice::opacityAt(int frame) const {
    const int left = def_.frames - (frame - shownAt_);
    // The first test also keeps a zero fadeFrames out of the division below.
    if (def_.fadeFrames <= 0 || left >= def_.fadeFrames) return 255;
    // With the default 15, 5 frames left gives 255 * 5 / 15 = 85, and the last visible frame gives
    // 17.
    return static_cast<std::uint8_t>(255 * std::max(left, 0) / def_.fadeFrames);
}

void Notice::appendDrawing(DrawList& frame, int at) const {
    if (!showing(at)) return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::Label;
    c.font = def_.font;
    c.fontSize = def_.fontSize;
    c.text = text_;
    c.position = {frame.visibleSize.width / 2.0f, def_.y};
    c.anchor = {0.5f, 0.5f};
    c.size = size_;
    c.color = def_.color;
    c.opacity = opacityAt(at);
    frame.commands.push_back(std::move(c));
}

nlohmann::json Notice::dump(int frame, float layoutWidth) const {
    if (!showing(frame)) return nullptr;
    return {{"text", text_},
            {"frames_left", def_.frames - (frame - shownAt_)},
            {"x", layoutWidth / 2.0f},
            {"y", def_.y},
            {"width", size_.width},
            {"height", size_.height},
            {"opacity", opacityAt(frame)}};
}

}  // namespace engine
