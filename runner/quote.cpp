#include "runner/quote.h"

#include <cstdint>
#include <cstdio>

namespace runner {

namespace {

// The length of the well-formed UTF-8 sequence at text[i] and its code point; 0 when the byte
// there does not start one (RFC 3629: no overlong form, no surrogate, nothing past U+10FFFF).
std::size_t sequenceAt(const std::string& text, std::size_t i, std::uint32_t& code) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = at(0);
    std::size_t length = 0;
    std::uint32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1fu;
        min = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0fu;
        min = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07u;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((at(k) & 0xc0u) != 0x80u) return 0;
        code = (code << 6) | (at(k) & 0x3fu);
    }
    if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return length;
}

// Whether the character `code` (above U+007F) shows nothing or moves text around it.
bool invisible(std::uint32_t code) {
    return (code >= 0x80 && code <= 0x9f) || code == 0xfeff || code == 0x2028 || code == 0x2029 ||
           code == 0x200e || code == 0x200f || (code >= 0x202a && code <= 0x202e) ||
           (code >= 0x2066 && code <= 0x2069);
}

void appendByte(unsigned char u, std::string& out) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", u);
    out += hex;
}

// Appends `text` escaped; `quote` also escapes '"' and '\'.
void appendEscaped(const std::string& text, bool quote, std::string& out) {
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        std::uint32_t code = 0;
        const std::size_t length = sequenceAt(text, i, code);
        if (length == 0) {
            appendByte(u, out);
            ++i;
            continue;
        }
        if (length > 1) {
            if (invisible(code)) {
                char escape[16];
                std::snprintf(escape, sizeof escape, "\\u{%04x}", static_cast<unsigned>(code));
                out += escape;
            } else {
                out.append(text, i, length);
            }
            i += length;
            continue;
        }
        ++i;
        if (quote && (c == '"' || c == '\\')) {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            appendByte(u, out);
        } else {
            out += c;
        }
    }
}

}  // namespace

std::string oneLine(const std::string& text) {
    std::string out;
    appendEscaped(text, false, out);
    return out;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    appendEscaped(text, true, out);
    return out + "\"";
}

}  // namespace runner
