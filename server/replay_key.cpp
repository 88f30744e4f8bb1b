#include <openssl/evp.h>

#include <cstdio>
#include <stdexcept>

#include "server/score_store.h"

namespace scores {

std::string replayKey(const std::string& replayText) {
    std::string canonical;
    canonical.reserve(replayText.size());
    std::size_t start = 0;
    while (start <= replayText.size()) {
        std::size_t end = replayText.find('\n', start);
        if (end == std::string::npos) end = replayText.size();
        std::size_t last = end;
        while (last > start && (replayText[last - 1] == ' ' || replayText[last - 1] == '\t' ||
                                replayText[last - 1] == '\r')) {
            --last;
        }
        if (last > start) {
            canonical.append(replayText, start, last - start);
            canonical += '\n';
        }
        start = end + 1;
    }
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

}  // namespace scores
