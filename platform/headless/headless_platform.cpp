#include "platform/headless/headless_platform.h"

#include "platform/posix/posix_persistence.h"

namespace platform {

HeadlessPlatform::HeadlessPlatform(const HeadlessDef& def,
                                   std::unique_ptr<engine::Persistence> persistence)
    : def_(def),
      assets_(link_.assets()),
      canvas_(&assets_.fonts(), &link_),
      persistence_(persistence ? std::move(persistence) : std::make_unique<PosixPersistence>()) {}

bool HeadlessPlatform::screenshot(const engine::DrawList& frame, const std::string& pngPath) {
    return canvas_.writePng(frame, def_.pixels, pngPath);
}

bool HeadlessPlatform::imageSize(const std::string& name, engine::Size& out) {
    return assets_.imageSize(name, out);
}

bool HeadlessPlatform::measureText(const std::string& font, float fontSize, const std::string& text,
                                   engine::TextMetrics& out) {
    return assets_.measureText(font, fontSize, text, out.size);
}

std::unique_ptr<engine::Platform> createHeadlessPlatform(
    const HeadlessDef& def, std::unique_ptr<engine::Persistence> persistence) {
    return std::make_unique<HeadlessPlatform>(def, std::move(persistence));
}

}  // namespace platform
