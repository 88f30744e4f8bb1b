/*
 * Maps each heptagon side to its shape and works out where that shape sits; centre and turn both
 * derive from sideCentreAngle, so they agree.
 */
#include "tools/symbol_layout.h"

#include <cmath>

namespace assets {

Symbol sideSymbol(int side) {
    constexpr Symbol kBySide[kSides] = {Symbol::Dot,     Symbol::Triangle, Symbol::Square,
                                        Symbol::Diamond, Symbol::Star,     Symbol::Cross,
                                        Symbol::Ring};
    // Out-of-range sides clamp to the nearest end: 0 gives index 0 (Dot), 9 gives 6 (Ring).
    const int i = side < 1 ? 0 : (side > kSides ? kSides - 1 : side - 1);
    return kBySide[i];
}

const char* symbolName(Symbol symbol) {
    switch (symbol) {
        case Symbol::Dot:
            return "dot";
        case Symbol::Triangle:
            return "triangle";
        case Symbol::Square:
            return "square";
        case Symbol::Diamond:
            return "diamond";
        case Symbol::Star:
            return "star";
        case Symbol::Cross:
            return "cross";
        case Symbol::Ring:
            return "ring";
    }
    return "?";
}

double symbolBound(double reach) {
    // For reach 15: 21.2 + 0.9 + 1.5, about 23.6 px.
    return reach * std::sqrt(2.0) + kSymbolOutline / 2.0 + 1.5;
}

Point sideSymbolCentre(int side) {
    const double r = kInnerApothem + kThickness / 2.0;
    const double a = sideCentreAngle(side);
    return {r * std::cos(a), r * std::sin(a)};
}

double sideSymbolTurn(int side) {
    // An unturned top points at pi/2, so this turn sends it to the side's angle plus pi, back
    // inwards.
    return sideCentreAngle(side) + kPi / 2.0;
}

}  // namespace assets
