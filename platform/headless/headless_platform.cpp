#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/headless/png_size.h"
#include "platform/posix/posix_persistence.h"

namespace platform {

HeadlessPlatform::HeadlessPlatform(const HeadlessDef& def,
                                   std::unique_ptr<engine::Persistence> persistence,
                                   std::unique_ptr<ScreenshotWriter> screenshots)
    : def_(def),
      screenshots_(std::move(screenshots)),
      persistence_(persistence ? std::move(persistence) : std::make_unique<PosixPersistence>()) {}

bool HeadlessPlatform::screenshot(const engine::DrawList& frame, const std::string& pngPath) {
    if (!screenshots_) {
        link_.log("screenshot: this build draws no screenshots: it was built without SDL");
        return false;
    }
    return screenshots_->write(frame, def_.pixels, pngPath, link_);
}

bool HeadlessPlatform::imageSize(const std::string& name, engine::Size& out) {
    const auto key = std::make_pair(link_.assets().dir(), name);
    auto it = images_.find(key);
    if (it == images_.end()) {
        engine::Size size;
        std::string bytes;
        if (!link_.assets().read(name, bytes) || !pngSize(bytes, size)) size = {};
        it = images_.emplace(key, size).first;
    }
    out = it->second;
    // A stored 0 x 0 marks a failed read, so repeated calls return false from the map without
    // opening the file again.
    return out.width > 0.0f && out.height > 0.0f;
}

const TextMetricsTable* HeadlessPlatform::metrics() {
    if (def_.textMetrics != nullptr) return def_.textMetrics;
    const std::string& dir = link_.assets().dir();
    auto it = metrics_.find(dir);
    if (it != metrics_.end()) return it->second.get();
    auto table = std::make_unique<TextMetricsTable>();
    std::string bytes;
    std::string error;
    const std::string file = link_.assetFile(TextMetricsTable::kFileName);
    if (!link_.assets().read(TextMetricsTable::kFileName, bytes)) {
        link_.log("text: cannot read " + file + "; labels have no size");
        table.reset();
    } else if (!table->parse(bytes, error)) {
        link_.log("text: " + file + ": " + error + "; labels have no size");
        table.reset();
    }
    return metrics_.emplace(dir, std::move(table)).first->second.get();
}

bool HeadlessPlatform::measureText(const std::string& font, float fontSize, const std::string& text,
                                   engine::TextMetrics& out) {
    out.size = {};
    // As the SDL backends: a font that is no asset measures nothing; sizes are whole points.
    if (!link_.assets().has(font)) return false;
    const TextMetricsTable* table = metrics();
    if (table == nullptr) return false;
    // Halves round away from zero, so 23.5 is looked up as 24 points; anything that rounds below 1
    // is looked up as 1.
    const int points = std::max(static_cast<int>(std::lround(fontSize)), 1);
    if (!table->has(font, points)) {
        if (!unlisted_.insert({font, points}).second) return false;  // said once
        link_.log("text: " + font + " at " + std::to_string(points) +
                  " points is not in the text-metrics table; add its style to "
                  "game/text_styles.h");
        return false;
    }
    int width = 0;
    int height = 0;
    // A missing character or a joined pair ends here without a log line, and `out` keeps the zero
    // size set at the top.
    if (!table->measure(font, points, text, width, height)) return false;
    out.size = {static_cast<float>(width), static_cast<float>(height)};
    return true;
}

}  // namespace platform
