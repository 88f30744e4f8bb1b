// Player names as the server keeps and shows them.
//
// A name is normalised before it is stored: spaces, tabs and line breaks at either end are
// dropped and every run of them inside becomes one space. The result must be valid UTF-8 of 1 to
// 20 characters (code points), none of them a control character (C0, DEL, C1), a line or
// paragraph separator, a bidirectional override or isolate, a zero-width character, a surrogate
// or a noncharacter. Names are stored as given otherwise and escaped wherever they are shown (the
// server only ever sends them inside JSON strings).
#pragma once

#include <cstddef>
#include <string>

namespace scores {

// Longest name kept, in characters.
constexpr std::size_t kMaxNameChars = 20;

// The normalised form of `raw`, or an empty string with `why` set to one line saying what is
// wrong with it.
std::string normaliseName(const std::string& raw, std::string& why);

}  // namespace scores
