#include "server/names.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <vector>

namespace scores {

namespace {

// Blanks: collapsed into one space (every space separator looks like one).
bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' ||
           u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

// Characters that show nothing: the Hangul fillers and the blank Braille pattern.
bool isFiller(char32_t c) {
    return c == 0x3164 || c == 0x115F || c == 0x1160 || c == 0xFFA0 || c == 0x2800;
}

bool isMark(char32_t c) {
    const auto t = u_charType(static_cast<UChar32>(c));
    return t == U_NON_SPACING_MARK || t == U_ENCLOSING_MARK || t == U_COMBINING_SPACING_MARK;
}

// Combining marks allowed in a row on one character (more stack into unreadable towers).
constexpr int kMaxMarksInARow = 3;

// Characters never kept in a name: controls, separators that break lines, characters that
// reorder or hide text around them, and code points that are not characters at all.
bool isRefused(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    if (c == 0x2028 || c == 0x2029) return true;  // line, paragraph separator
    if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) return true;  // bidi
    if ((c >= 0x200B && c <= 0x200F) || c == 0xFEFF || c == 0x2060) return true;    // zero width
    if (c >= 0xD800 && c <= 0xDFFF) return true;
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return true;
    // Format characters (soft hyphen, tags, the Arabic letter mark ...) and fillers.
    if (u_charType(static_cast<UChar32>(c)) == U_FORMAT_CHAR || isFiller(c)) return true;
    return false;
}

// Decodes UTF-8 strictly (no overlong forms, no surrogates, at most U+10FFFF). False on the
// first malformed sequence.
bool decode(const std::string& text, std::vector<char32_t>& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            c = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            // min is the smallest value that needs this length; a lower result is an overlong
            // form, such as C0 AF, which decodes to 0x2F, below 0x80.
            extra = 1, c = b0 & 0x1Fu, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, c = b0 & 0x0Fu, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, c = b0 & 0x07u, min = 0x10000;
        } else {
            return false;
        }
        // The lead byte counts too: two bytes left with extra = 2 is one too few.
        if (text.size() - i <= static_cast<std::size_t>(extra)) return false;  // cut short
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) return false;
            c = (c << 6) | (b & 0x3Fu);
        }
        if (extra > 0 && c < min) return false;
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// Makes no checks of its own, so c must have come through decode. U+00E9 becomes C3 A9.
void encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string normaliseName(const std::string& raw, std::string& why) {
    why.clear();
    std::vector<char32_t> decoded;
    if (!decode(raw, decoded)) {
        why = "the name is not valid UTF-8";
        return "";
    }
    // Unicode NFC (ICU), so one name typed two ways is one name.
    std::vector<char32_t> chars;
    {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
        icu::UnicodeString text;
        for (char32_t c : decoded) text.append(static_cast<UChar32>(c));
        icu::UnicodeString normal;
        if (U_SUCCESS(status)) normal = nfc->normalize(text, status);
        if (U_FAILURE(status)) {
            why = "the name could not be normalised";
            return "";
        }
        for (int32_t i = 0; i < normal.length(); i = normal.moveIndex32(i, 1)) {
            chars.push_back(static_cast<char32_t>(normal.char32At(i)));
        }
    }
    std::vector<char32_t> kept;
    bool pendingSpace = false;
    int marks = 0;         // combining marks in a row so far
    bool visible = false;  // a character that shows, other than a mark
    for (char32_t c : chars) {
        if (isSpace(c)) {
            pendingSpace = !kept.empty();
            continue;
        }
        if (isRefused(c)) {
            why = "the name has a control or invisible character; use printable characters";
            return "";
        }
        if (isMark(c)) {
            if (++marks > kMaxMarksInARow) {
                why = "the name stacks more than 3 combining marks on one character";
                return "";
            }
        } else {
            marks = 0;
            visible = true;
        }
        if (pendingSpace) kept.push_back(U' ');
        pendingSpace = false;
        kept.push_back(c);
    }
    if (kept.empty()) {
        why = "the name is empty; give 1 to 20 printable characters";
        return "";
    }
    if (!visible) {
        why = "the name shows no character; give at least one letter, digit or sign";
        return "";
    }
    if (kept.size() > kMaxNameChars) {
        why = "the name has " + std::to_string(kept.size()) + " characters; at most 20 are kept";
        return "";
    }
    std::string out;
    for (char32_t c : kept) encode(c, out);
    return out;
}

}  // namespace scores
