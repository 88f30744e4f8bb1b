// Who a request comes from: the peer's address, or behind a trusted proxy the address it
// forwarded; and the key that limits and counts a client.
//
// Invariants: X-Forwarded-For and Forwarded are read only when the peer is inside one of the
// trusted networks, and then from the right: trusted hops are skipped and the first untrusted
// one is the client, so a client cannot choose its address by writing the header itself. A
// hop that is not an address ends the walk at the last address seen. A client's key is its
// IPv4 address, or the /64 network of its IPv6 address (one household or host has a whole
// /64); an IPv4 address mapped into IPv6 counts as the IPv4 address.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scores {

// One network, e.g. 10.0.0.0/8 or fd00::/8; an address alone is a network of one.
struct Network {
    // The address as IPv6 bytes (IPv4 mapped: ::ffff:a.b.c.d).
    std::array<std::uint8_t, 16> bytes{};
    // Leading bits that must match (IPv4's /N is 96 + N here).
    int bits = 128;
};

// An address or CIDR ("127.0.0.1", "10.0.0.0/8", "::1", "fd00::/8"); nothing when it is not one.
std::optional<Network> parseNetwork(const std::string& text);

// An address (IPv4 or IPv6, optionally in brackets); nothing when it is not one.
std::optional<std::array<std::uint8_t, 16>> parseAddress(const std::string& text);

// The networks whose peers' forwarding headers are believed.
class TrustedProxies {
public:
    TrustedProxies() = default;
    explicit TrustedProxies(std::vector<Network> networks) : networks_(std::move(networks)) {}

    bool empty() const { return networks_.empty(); }
    // Whether `address` (text, as the socket gives it) is inside one of the networks.
    bool trusts(const std::string& address) const;

    // The client's address for a request from `peer` with these header values ("" when the
    // header is absent; several headers of a name joined with ","): the peer itself unless it
    // is trusted.
    std::string client(const std::string& peer, const std::string& forwardedFor,
                       const std::string& forwarded) const;

private:
    bool trusts(const std::array<std::uint8_t, 16>& address) const;
    std::vector<Network> networks_;
};

// The key a client is limited by: its IPv4 address, or "<first four groups>::/64" for IPv6.
std::string clientKey(const std::string& address);

}  // namespace scores
