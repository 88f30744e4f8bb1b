// Where the colour-blind symbols sit: one shape per colour, drawn on each side of the heptagon
// and on the ball of that colour (the pictures under assets/symbols/), so the seven colours can
// be told apart without seeing colour. Shared by the generator and the tests that check the
// pictures.
//
// Invariants: each symbol lies inside the square of half-side `reach` round its centre, upright
// in the symbol's own frame, its outline up to half of kSymbolOutline beyond it; outside the
// circles of symbolBound(reach) round the centres a picture with symbols is the picture without
// them, pixel for pixel. A side's symbol sits in the middle of the side's band with its top
// towards the heptagon's centre, so on the side at the bottom it stands upright, as on the ball;
// the band is 35 units thick, so a symbol's square, its outline included, stays inside it. At
// the size a 518 x 921 window shows them, every symbol is at least 16 px wide and tall.
#pragma once

#include "tools/heptagon_geometry.h"

namespace assets {

// The seven shapes, in side-tag order (side 1 green: Dot ... side 7 purple: Ring).
enum class Symbol { Dot, Triangle, Square, Diamond, Star, Cross, Ring };

// The folder, below the assets folder, of the pictures with symbols (same file names).
constexpr const char* kSymbolsFolder = "symbols";

// The symbol of side `side` (1..7), and of the ball that matches it.
Symbol sideSymbol(int side);
// "dot", "triangle", ...
const char* symbolName(Symbol symbol);

// Reach of a symbol (half the side of the square it is drawn in, outline excluded), px: on a
// ball picture (50 px, shown at scale 1.2; the square's corners stay inside the disc) and on a
// side of the heptagon (35 units thick).
constexpr double kBallSymbolReach = 17.0;
constexpr double kSideSymbolReach = 15.0;
// Width of the dark outline round each symbol, px.
constexpr double kSymbolOutline = 1.8;
// Radius round a symbol's centre outside which nothing of it is drawn, px (the corner of its
// square, outline and anti-aliasing).
double symbolBound(double reach);

// Centre of side `side`'s symbol (1..7), design units relative to the heptagon's centre, y up:
// the middle of the band between the inner and the outer apothem, on the side's middle line.
Point sideSymbolCentre(int side);
// The angle (radians, counter-clockwise) the symbol of side `side` is turned by: its top points
// to the heptagon's centre.
double sideSymbolTurn(int side);

}  // namespace assets
