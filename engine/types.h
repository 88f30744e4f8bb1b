// Plain value types shared by the whole engine: points, sizes, colours, rectangles.
// Units are design units (the visible area is 1334 units high, origin bottom-left, y up);
// angles are degrees, positive clockwise; times are seconds.
#pragma once

#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
inline bool operator==(Vec2 a, Vec2 b) {
    return a.x == b.x && a.y == b.y;
}

struct Size {
    float width = 0.0f;
    float height = 0.0f;
};

// Axis-aligned rectangle: origin is the bottom-left corner.
struct Rect {
    Vec2 origin;
    Size size;
    bool contains(Vec2 p) const {
        return p.x >= origin.x && p.x <= origin.x + size.width && p.y >= origin.y &&
               p.y <= origin.y + size.height;
    }
};

struct Color3 {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
};

struct Color4 {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
};

// One game frame lasts exactly this long, always (fixed step).
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kFramesPerSecond = 60;

// Whole frames a duration spans: the first frame count whose game time reaches `seconds`
// (0.25 s -> 15, 0.085 s -> 6, 0.08 s -> 5). Never negative.
int framesFor(float seconds);

}  // namespace engine
