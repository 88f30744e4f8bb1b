// A 2D affine transform for node geometry (internal to the engine).
// Maps (x, y) to (a x + c y + tx, b x + d y + ty). Angles are degrees, positive clockwise, y up.
#pragma once

#include <cmath>

#include "engine/types.h"

namespace engine {

struct Affine {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this * other: apply `other` first.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine inverse() const {
        const float det = a * d - b * c;
        if (det == 0.0f) return {0, 0, 0, 0, 0, 0};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Translate to `position`, turn clockwise by `degrees`, scale, then move the anchor point
    // `anchorPoint` (in content units) to the origin.
    static Affine node(Vec2 position, float degrees, float sx, float sy, Vec2 anchorPoint) {
        float cs = 1.0f;
        float sn = 0.0f;
        // Most nodes are not turned; they need no trigonometry.
        if (degrees != 0.0f) {
            const double rad = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
            cs = static_cast<float>(std::cos(rad));
            sn = static_cast<float>(std::sin(rad));
        }
        Affine m{cs * sx, -sn * sx, sn * sy, cs * sy, 0.0f, 0.0f};
        m.tx = position.x - (m.a * anchorPoint.x + m.c * anchorPoint.y);
        m.ty = position.y - (m.b * anchorPoint.x + m.d * anchorPoint.y);
        return m;
    }
};

}  // namespace engine
