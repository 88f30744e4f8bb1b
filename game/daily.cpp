#include "game/daily.h"

namespace game {

namespace {

bool leapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysIn(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

// The digits of date[from, from + n), or -1 when one is not a digit.
int digits(const std::string& date, std::size_t from, std::size_t n) {
    int v = 0;
    for (std::size_t i = from; i < from + n; ++i) {
        if (date[i] < '0' || date[i] > '9') return -1;
        v = v * 10 + (date[i] - '0');
    }
    return v;
}

}  // namespace

bool wellFormedDate(const std::string& date) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
    const int year = digits(date, 0, 4);
    const int month = digits(date, 5, 2);
    const int day = digits(date, 8, 2);
    if (year < 1970 || month < 1 || month > 12 || day < 1) return false;
    return day <= daysIn(year, month);
}

long long dayNumber(const std::string& date) {
    if (!wellFormedDate(date)) return -1;
    // A civil date to days since 1970-01-01 (the proleptic Gregorian calendar).
    long long y = digits(date, 0, 4);
    const long long m = digits(date, 5, 2);
    const long long d = digits(date, 8, 2);
    y -= m <= 2 ? 1 : 0;
    const long long era = y / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::uint32_t dailySeed(const std::string& date) {
    std::uint32_t h = 2166136261u;
    for (const char c : std::string("tiltorbit daily ") + date) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    h = (h ^ (h >> 16)) * 0x85EBCA6Bu;
    h = (h ^ (h >> 13)) * 0xC2B2AE35u;
    return h ^ (h >> 16);
}

std::string utcDate(long long seconds) {
    // Days since 1970-01-01 to a civil date (the proleptic Gregorian calendar).
    long long z = (seconds < 0 ? 0 : seconds) / 86400 + 719468;
    const long long era = z / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[16];
    const auto two = [](long long v, char* at) {
        at[0] = static_cast<char>('0' + v / 10);
        at[1] = static_cast<char>('0' + v % 10);
    };
    text[0] = static_cast<char>('0' + year / 1000 % 10);
    text[1] = static_cast<char>('0' + year / 100 % 10);
    text[2] = static_cast<char>('0' + year / 10 % 10);
    text[3] = static_cast<char>('0' + year % 10);
    text[4] = '-';
    two(month, text + 5);
    text[7] = '-';
    two(day, text + 8);
    return std::string(text, 10);
}

}  // namespace game
