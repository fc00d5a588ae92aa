// Calendar arithmetic for TDateTime: days since 1899-12-30 in local time, the fraction being
// the time of day. File times are cut to the two-second grid of a DOS date-time.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace zd {

using TDateTime = double;

// Seconds in a day, as a double for the conversions below.
inline constexpr double kSecPerDay = 86400.0;

// Local wall-clock parts of a moment.
struct CivilTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

// Day number of a calendar date relative to 1899-12-30 (proleptic Gregorian).
std::int64_t DaysFromCivil(int year, int month, int day);
CivilTime CivilFromDays(std::int64_t days);

TDateTime EncodeDateTime(const CivilTime& t);
CivilTime DecodeDateTime(TDateTime dt);

// A system time (seconds since the Unix epoch) as local TDateTime, and back.
TDateTime FromUnixLocal(std::int64_t unixSec, int msec = 0);
std::int64_t ToUnixLocal(TDateTime dt);

// Day of the week, Monday = 1 ... Sunday = 7.
int DayOfWeekIso(TDateTime dt);

// Comparison key of a file time: even UTC seconds. Using UTC keeps two files an hour apart
// distinct in the repeated autumn hour; away from it the answers equal those of local time.
// It is not clamped to the years a DOS date-time holds, so that two files from before 1980
// (or after 2107) still compare by their times.
std::int64_t DosGridKey(std::int64_t unixSec);
// The local TDateTime shown for such a key, clamped to 1980-01-01 .. 2107-12-31.
TDateTime DosGridLocal(std::int64_t key);

// Formatting. timeSep stands for the ':' of the patterns; every other character is literal.
std::string FormatDdMmYyyy(TDateTime dt);                            // dd.mm.yyyy
std::string FormatHhNn(TDateTime dt, const std::string& timeSep);    // hh:nn
std::string FormatHhNnSs(TDateTime dt, const std::string& timeSep);  // hh:nn:ss
std::string FormatNnSs(TDateTime dt, const std::string& timeSep);    // nn:ss
// yyyy-mm-dd, then between, then hh:nn:ss with timeSep (ISO 8601 with 'T' and ":").
std::string FormatYyyyMmDdHhNnSs(TDateTime dt, char between, const std::string& timeSep);

}  // namespace zd
