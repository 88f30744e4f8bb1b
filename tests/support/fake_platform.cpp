#include "tests/support/fake_platform.h"

#include "engine/services/store.h"

namespace testing_support {

namespace {
std::string baseName(const std::string& path, const std::string& key) {
    // "assets/physics/multiple.plist" matches the key "physics/multiple.plist" too.
    if (path.size() > key.size() && path.compare(path.size() - key.size(), key.size(), key) == 0 &&
        path[path.size() - key.size() - 1] == '/') {
        return key;
    }
    return path;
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

bool FakePlatform::isMissing(const std::string& path) const {
    for (const auto& m : missing_) {
        if (baseName(path, m) == m) return true;
    }
    return false;
}

bool FakePlatform::fileExists(const std::string& path) const {
    return !isMissing(path);
}

bool FakePlatform::imageSize(const std::string& path, engine::Size& out) {
    if (isMissing(path)) return false;
    out = {100.0f, 100.0f};
    for (const auto& [key, size] : images_) {
        if (baseName(path, key) == key) out = size;
    }
    return true;
}

bool FakePlatform::measureText(const std::string& fontPath, float fontSize, const std::string& text,
                               engine::TextMetrics& out) {
    if (isMissing(fontPath)) return false;
    out.size = {0.5f * fontSize * static_cast<float>(text.size()), 1.2f * fontSize};
    return true;
}

bool FakePlatform::loadSound(const std::string& path) {
    return !isMissing(path);
}

void FakePlatform::playSound(const std::string& path, bool loop, float pitch, float pan,
                             float gain) {
    sounds.push_back({path, loop, pitch, pan, gain});
}

}  // namespace testing_support
