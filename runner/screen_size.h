// The screens a run takes: `--size WxH` and a replay's "#replay pixels W H" go through this one
// check, so a size the flag accepts is one its own recording's replay accepts too.
//
// Invariants:
// - A screen is taken when each side is 1 to kMaxScreenSide pixels and the visible area it gives
//   (the design height high, engine/design.h) is at most kMaxScreenSide design units wide, the
//   most a replay's "#replay size" may say: a screen at most about 12.3 times as wide as high.
#pragma once

#include <string>

namespace runner {

// The longest side a screen may have, in pixels; also the widest visible area, design units.
constexpr long long kMaxScreenSide = 16384;

// What is wrong with a screen of `width` x `height` pixels, empty when a run takes it: "width and
// height each 1 to 16384 pixels", or for a screen too wide for its height "16384x1 pixels show
// 21856256 design units across; at most 16384 (about 12 times as wide as high)".
std::string screenSizeProblem(long long width, long long height);

}  // namespace runner
