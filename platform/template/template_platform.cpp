#include "platform/template/template_platform.h"

#include "platform/posix/posix_persistence.h"

namespace platform {

TemplatePlatform::TemplatePlatform(const BackendDef& def)
    : pixels_(def.pixels.width > 0 && def.pixels.height > 0 ? def.pixels : engine::kDesignScreen),
      persistence_(std::make_unique<PosixPersistence>()) {}

void TemplatePlatform::pollInput(std::vector<engine::InputEvent>&, const engine::Size&) {
    // Read the machine's touches, clicks and keys here; a window's close is InputEvent::Quit.
}

void TemplatePlatform::present(const engine::DrawList&) {
    // Draw and show the frame here.
}

bool TemplatePlatform::screenshot(const engine::DrawList&, const std::string&) {
    return false;  // nothing written
}

bool TemplatePlatform::hasAsset(const std::string&) const {
    return false;  // a folder's backend answers link_.assets().has(name)
}

bool TemplatePlatform::readAsset(const std::string&, std::string& bytes) {
    bytes.clear();
    return false;  // a folder's backend answers link_.assets().read(name, bytes)
}

bool TemplatePlatform::imageSize(const std::string&, engine::Size&) {
    return false;
}

bool TemplatePlatform::measureText(const std::string&, float, const std::string&,
                                   engine::TextMetrics&) {
    return false;
}

bool TemplatePlatform::loadSound(const std::string&) {
    return false;
}

void TemplatePlatform::playSound(const std::string&, bool, float, float, float) {}

bool templateCanOpen() {
    return false;  // a real backend answers whether this build and machine can run it
}

std::unique_ptr<engine::Platform> createTemplatePlatform(const BackendDef& def, std::string&) {
    return std::make_unique<TemplatePlatform>(def);
}

}  // namespace platform
