#include "server/periods.h"

namespace scores {

long long periodStart(const std::string& period, long long now) {
    constexpr long long kDay = 86400;
    const long long day = now / kDay;
    if (period == "all") return 0;
    if (period == "day") return day * kDay;
    // 1970-01-01 was a Thursday: three days after a Monday.
    if (period == "week") return (day - (day + 3) % 7) * kDay;
    return -1;
}

}  // namespace scores
