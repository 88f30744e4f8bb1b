#include <openssl/evp.h>

#include <cstdio>
#include <stdexcept>

#include "replay/canonical.h"
#include "server/score_store.h"

namespace scores {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// One line as the game reads it: a comment cut off (except the replay's "#replay" header
// lines, which are data), runs of blanks made one space, none at either end.
std::string canonicalLine(const std::string& line) {
    std::size_t first = 0;
    while (first < line.size() && isBlank(line[first])) ++first;
    std::size_t end = line.size();
    // Only the first 7 characters are compared: "#replay 2 # x" stays whole, while "a  b # x"
    // becomes "a b".
    if (line.compare(first, 7, "#replay") != 0) {
        const std::size_t hash = line.find('#', first);
        if (hash != std::string::npos) end = hash;
    }
    std::string out;
    bool blank = false;
    for (std::size_t i = first; i < end; ++i) {
        if (isBlank(line[i])) {
            blank = true;
            continue;
        }
        // A blank is written only once a later character follows, so trailing blanks never reach
        // `out`.
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += line[i];
    }
    return out;
}

std::string textForm(const std::string& replayText) {
    std::string canonical;
    canonical.reserve(replayText.size());
    std::size_t start = 0;
    while (start <= replayText.size()) {
        std::size_t end = replayText.find('\n', start);
        if (end == std::string::npos) end = replayText.size();
        const std::string line = canonicalLine(replayText.substr(start, end - start));
        if (!line.empty()) canonical += line + '\n';
        start = end + 1;
    }
    return canonical;
}

std::string digest(const std::string& canonical) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(canonical.data(), canonical.size(), digest, &length, EVP_sha256(), nullptr) !=
        1) {
        throw std::runtime_error("SHA-256 failed");
    }
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace

std::string replayKey(const std::string& replayText) {
    // A replay the game reads is keyed by the game it describes (replay/canonical.h); any
    // other text (which the verifier refuses) by its lines.
    std::string canonical = replay::canonicalReplay(replayText);
    if (canonical.empty()) canonical = textForm(replayText);
    return digest(canonical);
}

}  // namespace scores
