/*
 * Checks conversions between calendar dates, Unix times and day numbers, where a day number is a
 * double counting days from 1899-12-30 with the time of day as its fraction. It also covers the
 * two-second key used to compare file times, and the text formats. Most tests are pure arithmetic,
 * but the local-time test sets the time zone of the whole process.
 */
#include "core/datetime.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zd {
namespace {

TEST(DateTime, CivilDaysRoundTrip) {
    EXPECT_EQ(DaysFromCivil(1899, 12, 30), 0);
    EXPECT_EQ(DaysFromCivil(1900, 1, 1), 2);
    EXPECT_EQ(DaysFromCivil(2020, 1, 2), 43832);
    // The range runs from before year 1 to 9999-12-31, with both sides of day 0.
    for (std::int64_t d : {-700000, -1, 0, 1, 43832, 80000, 2958465}) {
        const CivilTime c = CivilFromDays(d);
        EXPECT_EQ(DaysFromCivil(c.year, c.month, c.day), d);
    }
}

TEST(DateTime, EncodeDecodeIncludingBeforeEpoch) {
    EXPECT_NEAR(EncodeDateTime({2020, 1, 2, 3, 4, 5, 0}), 43832.12783565, 1e-8);
    // The fraction counts forward even for negative values: -1 picks the day and 0.25 is 06:00.
    // Rounding down instead would give 18:00 on the 28th.
    const CivilTime c = DecodeDateTime(-1.25);  // 1899-12-29 06:00
    EXPECT_EQ(c.day, 29);
    EXPECT_EQ(c.hour, 6);
    const CivilTime r = DecodeDateTime(EncodeDateTime({2024, 2, 29, 23, 59, 59, 0}));
    EXPECT_EQ(r.month, 2);
    EXPECT_EQ(r.day, 29);
    EXPECT_EQ(r.second, 59);
}

TEST(DateTime, WeekdayMondayIsOne) {
    EXPECT_EQ(DayOfWeekIso(static_cast<double>(DaysFromCivil(2024, 1, 8))), 1);
    EXPECT_EQ(DayOfWeekIso(static_cast<double>(DaysFromCivil(2024, 1, 14)) + 0.9), 7);
    // Day 0, 1899-12-30, was a Saturday.
    EXPECT_EQ(DayOfWeekIso(0), 6);
}

TEST(DateTime, DosGridTwoSecondsWithoutAClamp) {
    const std::int64_t t = 1700000000;  // even
    EXPECT_EQ(DosGridKey(t), DosGridKey(t + 1));
    EXPECT_NE(DosGridKey(t + 1), DosGridKey(t + 2));
    // Outside the years a DOS date-time holds, times still compare on the same grid.
    EXPECT_NE(DosGridKey(0), DosGridKey(-100000));
    EXPECT_NE(DosGridKey(5000000000), DosGridKey(6000000000));
    // Pairs start at even seconds below zero too. Division that truncates would give -1 and -2
    // here and split the pair.
    EXPECT_EQ(DosGridKey(-3), DosGridKey(-4));
}

TEST(DateTime, LocalConversionAndRepeatedHour) {
    // The setting outlasts this test, so later tests in the same process also see Berlin time.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // 2020-01-02 03:04:05 local (CET, UTC+1).
    EXPECT_NEAR(FromUnixLocal(1577930645), 43832.12783565, 1e-8);
    EXPECT_NEAR(DosGridLocal(DosGridKey(1577930645)), 43832.12782407, 1e-8);  // 03:04:04
    EXPECT_EQ(ToUnixLocal(FromUnixLocal(1577930645)), 1577930645);
    // 2023-10-29 02:30 happens twice in Berlin; the grid keys stay apart.
    const std::int64_t first = 1698539400, second = first + 3600;
    EXPECT_EQ(FromUnixLocal(first), FromUnixLocal(second));
    EXPECT_NE(DosGridKey(first), DosGridKey(second));
}

TEST(DateTime, Formats) {
    const TDateTime t = EncodeDateTime({2024, 1, 5, 14, 3, 27, 0});
    EXPECT_EQ(FormatDdMmYyyy(t), "05.01.2024");
    EXPECT_EQ(FormatHhNn(t, ":"), "14:03");
    EXPECT_EQ(FormatHhNnSs(t, "."), "14.03.27");
    EXPECT_EQ(FormatNnSs(t, ":"), "03:27");
}

}  // namespace
}  // namespace zd
