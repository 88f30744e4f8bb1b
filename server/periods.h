// The periods a top list covers: the current UTC day, the current ISO week (from Monday 00:00
// UTC) and all time.
#pragma once

#include <string>

namespace scores {

// The first second (since 1970 UTC) of `period` ("day", "week" or "all": 0) containing `now`;
// -1 for any other word.
long long periodStart(const std::string& period, long long now);

}  // namespace scores
