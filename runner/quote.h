// How messages echo outside input: a file's words, a flag's value, a replay's reason. Whatever
// the input holds, the echo is one line of valid UTF-8 that shows every byte that is not plain
// text as an escape, so a refusal never prints raw control bytes, broken UTF-8 or an invisible
// character that would hide or reorder what it says.
//
// Invariants:
// - The result is valid UTF-8 with no control character (C0, DEL or C1) in it.
// - Escapes: "\n", "\r", "\t"; "\xNN" for any other control byte and for each byte that is not
//   part of a well-formed UTF-8 sequence (a stray continuation byte, a cut sequence, an overlong
//   form, a surrogate, beyond U+10FFFF); "\u{XXXX}" for a character that shows nothing or moves
//   text: C1 controls, the byte order mark U+FEFF, the line and paragraph separators and the
//   bidirectional controls (U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069).
// - Every other character, UTF-8 included, passes as it is.
#pragma once

#include <string>

namespace runner {

// `text` with what is not plain text escaped (above), so that a message holding it stays one
// line of valid UTF-8. A backslash passes as it is.
std::string oneLine(const std::string& text);
// `text` in double quotes, escaped as oneLine() does and its backslashes and quotes escaped too:
// how messages name a value.
std::string quoted(const std::string& text);

}  // namespace runner
