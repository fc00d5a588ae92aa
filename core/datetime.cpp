/*
 * Converts between calendar dates, TDateTime and Unix seconds, and prints moments as text.
 * Encoding goes through DaysFromCivil and decoding through CivilFromDays, which are inverses on a
 * shared epoch shift; the formatters start from DecodeDateTime, so they share its rounding to
 * milliseconds. The two Unix conversions take the local time zone from the C library.
 */
#include "core/datetime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zd {

namespace {

// Days from 1970-01-01 to 1899-12-30 is -25569.
constexpr std::int64_t kUnixEpochDay = 25569;

std::string Two(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

// Howard Hinnant's days_from_civil, shifted to the TDateTime epoch.
std::int64_t DaysFromCivil(int year, int month, int day) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no month start.
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are lowered first: y = -1 gives -400 / 400
    // = -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    // The fraction yields the days before the month, with March as 0: April is mp = 1, (153 + 2) /
    // 5 = 31.
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + kUnixEpochDay;
}

CivilTime CivilFromDays(std::int64_t days) {
    const std::int64_t z = days - kUnixEpochDay + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era: doe = 146096 gives 145999 / 365 = 399, where 146000 would give year 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    CivilTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
    return t;
}

TDateTime EncodeDateTime(const CivilTime& t) {
    const double day = static_cast<double>(DaysFromCivil(t.year, t.month, t.day));
    const double secs = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.msec / 1000.0;
    // Before the epoch the fraction still counts forward within the day, as TDateTime does.
    return day >= 0 ? day + secs / kSecPerDay : day - secs / kSecPerDay;
}

CivilTime DecodeDateTime(TDateTime dt) {
    double whole = std::trunc(dt);
    // Undoes the subtraction in EncodeDateTime: -1.25 splits into day -1 and 0.25, six in the
    // morning.
    double frac = std::fabs(dt - whole);
    auto ms = static_cast<std::int64_t>(std::llround(frac * kSecPerDay * 1000.0));
    // Rounding can fill the whole day, which would decode as hour 24: 45000.9999999999 becomes day
    // 45001 at 00:00.
    if (ms >= 86400000) {
        ms -= 86400000;
        whole += dt >= 0 ? 1 : -1;
    }
    CivilTime t = CivilFromDays(static_cast<std::int64_t>(whole));
    t.hour = static_cast<int>(ms / 3600000);
    t.minute = static_cast<int>(ms / 60000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.msec = static_cast<int>(ms % 1000);
    return t;
}

TDateTime FromUnixLocal(std::int64_t unixSec, int msec) {
    const auto tt = static_cast<std::time_t>(unixSec);
    std::tm tmv{};
    // A time the C library cannot convert comes back as 0.0, which reads as 1899-12-30 00:00.
    if (!localtime_r(&tt, &tmv)) return 0.0;
    CivilTime c{tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour,
                tmv.tm_min,         tmv.tm_sec,     msec};
    return EncodeDateTime(c);
}

std::int64_t ToUnixLocal(TDateTime dt) {
    const CivilTime c = DecodeDateTime(dt);
    std::tm tmv{};
    tmv.tm_year = c.year - 1900;
    tmv.tm_mon = c.month - 1;
    tmv.tm_mday = c.day;
    tmv.tm_hour = c.hour;
    tmv.tm_min = c.minute;
    tmv.tm_sec = c.second;
    // Lets mktime work out whether summer time applies; the zero from the initializer would
    // declare standard time. Milliseconds are dropped.
    tmv.tm_isdst = -1;
    return static_cast<std::int64_t>(mktime(&tmv));
}

int DayOfWeekIso(TDateTime dt) {
    // 1899-12-30 was a Saturday (ISO 6).
    const auto d = static_cast<std::int64_t>(std::floor(dt));
    // The remainder of a negative number is negative, hence the + 7: d = 0 gives 5 + 1 = 6, and d
    // = -6 gives -1, then 6, then 7 (Sunday).
    return static_cast<int>(((d + 5) % 7 + 7) % 7) + 1;
}

std::int64_t DosGridKey(std::int64_t unixSec) {
    return unixSec - (unixSec & 1);  // & 1 of a negative value is its oddness too
}

TDateTime DosGridLocal(std::int64_t key) {
    constexpr std::int64_t kMin = 315532800;   // 1980-01-01 00:00:00 UTC
    constexpr std::int64_t kMax = 4354819198;  // 2107-12-31 23:59:58 UTC
    return FromUnixLocal(std::clamp(key, kMin, kMax));
}

std::string FormatDdMmYyyy(TDateTime dt) {
    const CivilTime c = DecodeDateTime(dt);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", c.day, c.month, c.year);
    return buf;
}

std::string FormatHhNn(TDateTime dt, const std::string& timeSep) {
    const CivilTime c = DecodeDateTime(dt);
    return Two(c.hour) + timeSep + Two(c.minute);
}

std::string FormatHhNnSs(TDateTime dt, const std::string& timeSep) {
    const CivilTime c = DecodeDateTime(dt);
    return Two(c.hour) + timeSep + Two(c.minute) + timeSep + Two(c.second);
}

std::string FormatYyyyMmDdHhNnSs(TDateTime dt, char between, const std::string& timeSep) {
    const CivilTime c = DecodeDateTime(dt);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day);
    return buf + std::string(1, between) + FormatHhNnSs(dt, timeSep);
}

std::string FormatNnSs(TDateTime dt, const std::string& timeSep) {
    // Whole hours are dropped: 01:05:09 prints as 05 and 09.
    const CivilTime c = DecodeDateTime(dt);
    return Two(c.minute) + timeSep + Two(c.second);
}

}  // namespace zd
