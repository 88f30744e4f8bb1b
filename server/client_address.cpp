#include "server/client_address.h"

#include <arpa/inet.h>

#include <cstdio>

namespace scores {

namespace {

std::string trim(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    const std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(by, from);
        parts.push_back(trim(text.substr(from, at == std::string::npos ? at : at - from)));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// The node of one Forwarded element's for= ("for=1.2.3.4;proto=https", "for=\"[::1]:80\"");
// empty when it has none.
std::string forwardedNode(const std::string& element) {
    for (const std::string& pair : split(element, ';')) {
        if (pair.size() < 4) continue;
        std::string name = pair.substr(0, 4);
        for (char& c : name) c = static_cast<char>(c | 0x20);
        if (name != "for=") continue;
        std::string node = pair.substr(4);
        if (node.size() >= 2 && node.front() == '"' && node.back() == '"') {
            node = node.substr(1, node.size() - 2);
        }
        if (!node.empty() && node.front() == '[') {
            const std::size_t close = node.find(']');
            return close == std::string::npos ? "" : node.substr(1, close - 1);
        }
        const std::size_t colon = node.find(':');
        // An IPv4 address with a port; an IPv6 address without brackets has several colons.
        if (colon != std::string::npos && node.find(':', colon + 1) == std::string::npos) {
            node = node.substr(0, colon);
        }
        return node;
    }
    return "";
}

bool isMappedV4(const std::array<std::uint8_t, 16>& a) {
    for (int i = 0; i < 10; ++i) {
        if (a[static_cast<std::size_t>(i)] != 0) return false;
    }
    return a[10] == 0xff && a[11] == 0xff;
}

std::string text(const std::array<std::uint8_t, 16>& a) {
    char out[INET6_ADDRSTRLEN] = {};
    if (isMappedV4(a)) {
        inet_ntop(AF_INET, a.data() + 12, out, sizeof out);
    } else {
        inet_ntop(AF_INET6, a.data(), out, sizeof out);
    }
    return out;
}

}  // namespace

std::optional<std::array<std::uint8_t, 16>> parseAddress(const std::string& raw) {
    std::string t = raw;
    if (t.size() > 2 && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
    std::array<std::uint8_t, 16> a{};
    in_addr v4{};
    if (inet_pton(AF_INET, t.c_str(), &v4) == 1) {
        a[10] = 0xff;
        a[11] = 0xff;
        const auto* b = reinterpret_cast<const std::uint8_t*>(&v4.s_addr);
        for (std::size_t i = 0; i < 4; ++i) a[12 + i] = b[i];
        return a;
    }
    if (inet_pton(AF_INET6, t.c_str(), a.data()) == 1) return a;
    return std::nullopt;
}

std::optional<Network> parseNetwork(const std::string& raw) {
    const std::size_t slash = raw.find('/');
    const std::optional<std::array<std::uint8_t, 16>> address = parseAddress(raw.substr(0, slash));
    if (!address) return std::nullopt;
    Network n;
    n.bytes = *address;
    const bool v4 = isMappedV4(*address) && raw.find(':') == std::string::npos;
    const int most = v4 ? 32 : 128;
    int bits = most;
    if (slash != std::string::npos) {
        const std::string digits = raw.substr(slash + 1);
        if (digits.empty() || digits.size() > 3) return std::nullopt;
        bits = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            bits = bits * 10 + (c - '0');
        }
        if (bits > most) return std::nullopt;
    }
    n.bits = v4 ? 96 + bits : bits;
    return n;
}

bool TrustedProxies::trusts(const std::array<std::uint8_t, 16>& a) const {
    for (const Network& n : networks_) {
        bool inside = true;
        for (int bit = 0; bit < n.bits && inside; ++bit) {
            const auto byte = static_cast<std::size_t>(bit / 8);
            const int mask = 0x80 >> (bit % 8);
            inside = (a[byte] & mask) == (n.bytes[byte] & mask);
        }
        if (inside) return true;
    }
    return false;
}

bool TrustedProxies::trusts(const std::string& address) const {
    const std::optional<std::array<std::uint8_t, 16>> a = parseAddress(address);
    return a && trusts(*a);
}

std::string TrustedProxies::client(const std::string& peer, const std::string& forwardedFor,
                                   const std::string& forwarded) const {
    if (networks_.empty() || !trusts(peer)) return peer;
    std::vector<std::string> hops;
    if (!trim(forwardedFor).empty()) {
        hops = split(forwardedFor, ',');
    } else if (!trim(forwarded).empty()) {
        for (const std::string& element : split(forwarded, ',')) {
            hops.push_back(forwardedNode(element));
        }
    }
    std::string client = peer;
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        const std::optional<std::array<std::uint8_t, 16>> a = parseAddress(*hop);
        if (!a) break;  // "unknown", an obfuscated name or garbage: keep the last address
        client = text(*a);
        if (!trusts(*a)) break;
    }
    return client;
}

std::string clientKey(const std::string& address) {
    const std::optional<std::array<std::uint8_t, 16>> a = parseAddress(address);
    if (!a) return address;
    if (isMappedV4(*a)) return text(*a);
    char out[48];
    std::snprintf(out, sizeof out, "%x:%x:%x:%x::/64", ((*a)[0] << 8) | (*a)[1],
                  ((*a)[2] << 8) | (*a)[3], ((*a)[4] << 8) | (*a)[5], ((*a)[6] << 8) | (*a)[7]);
    return out;
}

}  // namespace scores
