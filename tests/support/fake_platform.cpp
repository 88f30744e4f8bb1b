/*
 * Answers the engine's asset questions from in-memory maps and records what the engine sends out,
 * so that tests can check it afterwards. The asset calls first note the name in `asked` and then
 * go through exists(), which is why setMissing() wins over served bytes and over a set image size.
 * Input runs the other way: the touch and key helpers queue events, and pollInput() hands them
 * over and empties the queue.
 */
#include "tests/support/fake_platform.h"

#include <cstdint>

#include "engine/services/store.h"

namespace testing_support {

namespace {

// The size in a PNG's header (IHDR, the first chunk); false for bytes that are not a PNG.
bool pngSize(const std::string& bytes, engine::Size& out) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // The 24 bytes are the signature (8), the chunk length (4), "IHDR" (4), the width (4) and the
    // height (4). The length test must come first, since compare() throws when its start lies past
    // the end.
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0) {
        return false;
    }
    // PNG numbers are big-endian: 00 00 02 EE gives 2 * 256 + 238 = 750. Without the unsigned
    // cast, a byte from 0x80 up could sign-extend and spoil the higher bits.
    auto word = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return static_cast<float>(v);
    };
    out = {word(16), word(20)};
    return true;
}

}  // namespace

void FakePlatform::touchDown(engine::Vec2 p, int id) {
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::TouchDown;
    e.position = p;
    e.touchId = id;
    push(e);
}

void FakePlatform::touchUp(engine::Vec2 p, int id) {
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::TouchUp;
    e.position = p;
    e.touchId = id;
    push(e);
}

void FakePlatform::key(int code) {
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::KeyUp;
    e.key = code;
    push(e);
}

void FakePlatform::pollInput(std::vector<engine::InputEvent>& out, const engine::Size&) {
    // Appends, so events already in `out` stay; clearing the queue afterwards delivers each event
    // once.
    out.insert(out.end(), queue_.begin(), queue_.end());
    queue_.clear();
}

void FakePlatform::hostMessage(const std::string& json, const engine::Store& saved) {
    hostCalls.push_back({json, saved.values()});
}

void FakePlatform::present(const engine::DrawList& frame) {
    ++presented;
    lastFrame = frame;
}

bool FakePlatform::screenshot(const engine::DrawList& frame, const std::string&) {
    lastFrame = frame;
    return true;
}

bool FakePlatform::exists(const std::string& name) const {
    if (missing_.count(name) != 0) return false;
    return !servedOnly || served_.count(name) != 0;
}

bool FakePlatform::hasAsset(const std::string& name) const {
    asked.push_back(name);
    return exists(name);
}

bool FakePlatform::readAsset(const std::string& name, std::string& bytes) {
    asked.push_back(name);
    bytes.clear();
    if (!exists(name)) return false;
    auto it = served_.find(name);
    if (it != served_.end()) {
        bytes = it->second;
        return true;
    }
    // exists() says yes to an unserved name without looking in the folder, so hasAsset() can be
    // true for a name whose read fails here.
    return !servedOnly && folder_.read(name, bytes);
}

bool FakePlatform::imageSize(const std::string& name, engine::Size& out) {
    asked.push_back(name);
    if (!exists(name)) return false;
    if (auto it = images_.find(name); it != images_.end()) {
        out = it->second;
        return true;
    }
    // Served bytes that are not a PNG give false and leave `out` alone; they do not fall back to
    // 100 x 100.
    if (auto it = served_.find(name); it != served_.end()) return pngSize(it->second, out);
    out = {100.0f, 100.0f};
    return true;
}

bool FakePlatform::measureText(const std::string& font, float fontSize, const std::string& text,
                               engine::TextMetrics& out) {
    asked.push_back(font);
    if (!exists(font)) return false;
    // Five bytes of text at font size 40 measure 100 x 48.
    out.size = {0.5f * fontSize * static_cast<float>(text.size()), 1.2f * fontSize};
    return true;
}

bool FakePlatform::loadSound(const std::string& name) {
    asked.push_back(name);
    return exists(name);
}

void FakePlatform::playSound(const std::string& name, bool loop, float pitch, float pan,
                             float gain) {
    sounds.push_back({name, loop, pitch, pan, gain});
}

}  // namespace testing_support
