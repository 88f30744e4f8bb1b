// The key a device sends with its games, so the names it stored games under stay its own
// (docs/scores.md "Names"): 32 random bytes, hex, made once and kept in "device.key" in the
// window's data folder (beside scores.json), readable by its user alone.
//
// Invariants: the key is made from the system's random source (getrandom), never derived from
// anything the device shows; it is written through a new file and a rename, so a crash leaves
// the old key or the new one, never half of one. A file that does not hold a key is replaced.
#pragma once

#include <string>

namespace platform {

// The device's key from "<folder>/device.key", made and written there when missing. Empty with
// `error` set when no key can be kept (the games then go without one: under a free name only).
std::string deviceKey(const std::string& folder, std::string& error);

}  // namespace platform
