// Where a run's next game may take its seed from the run's host: a score server's ticket
// (docs/scores.md, "Tickets"). The host keeps the next game's ticket at hand, asked for while the
// game before is played, so a game never waits for the network to start.
//
// Invariants: takeTicket() never blocks; a ticket it answers is handed out once. A game that
// takes one plays from its seed and its replay names it ("#replay ticket"); a game that finds
// none plays from the run's own seed rule and its replay names no ticket.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

// A score server's ticket: its token and the seed its game must play from.
struct HostTicket {
    std::string token;
    std::uint32_t seed = 0;
    // A daily ticket's day ("YYYY-MM-DD", the server's): its game plays that day's challenge.
    // Empty: a ticket of an ordinary game.
    std::string daily;
};

class TicketSource {
public:
    virtual ~TicketSource() = default;
    // The ticket for the game starting now, when one is at hand (it is then gone); nothing
    // otherwise. Called on the frame loop's thread; must not block.
    virtual std::optional<HostTicket> takeTicket() = 0;
};

}  // namespace app
