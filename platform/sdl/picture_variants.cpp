/*
 * Names the files of a picture's denser variants and picks the scale that suits a screen.
 */
#include "platform/sdl/picture_variants.h"

namespace platform {

namespace {

// A variant this little less dense than the screen counts as dense enough.
constexpr float kDensitySlack = 0.001f;

}  // namespace

std::string pictureVariantName(const std::string& name, int scale) {
    if (scale == 1) return name;
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    // A dot inside a folder's name is no extension: "a.b/green" at 2 becomes "a.b/green@2x".
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::size_t at = hasExtension ? dot : name.size();
    return name.substr(0, at) + "@" + std::to_string(scale) + "x" + name.substr(at);
}

int pickPictureScale(float density, const std::vector<int>& available) {
    if (available.empty()) return 1;
    for (int scale : available) {
        // Ascending order makes the first match the smallest: 2 serves densities up to 2.002, and
        // 2.5 takes 3.
        if (static_cast<float>(scale) * (1.0f + kDensitySlack) >= density) return scale;
    }
    return available.back();
}

}  // namespace platform
