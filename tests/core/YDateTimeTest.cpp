/*
 * Tests calendar arithmetic and clock reading. Dates are turned into day, second and microsecond
 * counts from 1 January of year 1 and back again, first for known values and then for a long run
 * of days. The clock tests install a fixed time source, so its readings can be compared exactly,
 * and take it out at the end. A time limit check closes the file.
 */
#include "core/YDateTime.h"

#include <gtest/gtest.h>

#include "platform/YClock.h"
#include "tests/core/YStringTestUtil.h"

namespace {

YDate D(int y, int m, int d) {
  YDate date;
  date.year = (int16_t)y;
  date.month = (uint8_t)m;
  date.day = (uint8_t)d;
  return date;
}

YDateTime DT(int y, int mo, int d, int h, int mi, int s, int us = 0) {
  YDateTime t;
  t.year = (int16_t)y;
  t.month = (uint8_t)mo;
  t.day = (uint8_t)d;
  t.hour = (uint8_t)h;
  t.minute = (uint8_t)mi;
  t.second = (uint8_t)s;
  t.microsecond = us;
  return t;
}

// Compares field by field, so a failure names the field that differs.
void ExpectSame(const YDateTime& a, const YDateTime& b) {
  EXPECT_EQ(a.year, b.year);
  EXPECT_EQ(a.month, b.month);
  EXPECT_EQ(a.day, b.day);
  EXPECT_EQ(a.hour, b.hour);
  EXPECT_EQ(a.minute, b.minute);
  EXPECT_EQ(a.second, b.second);
  EXPECT_EQ(a.microsecond, b.microsecond);
}

TEST(YDateTime, DefaultIs1980) {
  ExpectSame(YDateTime(), DT(1980, 1, 1, 0, 0, 0, 0));
  EXPECT_EQ(sizeof(YDateTime), 12u);
}

// Century years are leap only when 400 divides them. Year 0 and negative years are reported as
// common years even where 4 divides them.
TEST(YDateTime, LeapYears) {
  const struct {
    int year;
    bool leap;
  } cases[] = {{2000, true}, {1900, false}, {2024, true}, {2023, false}, {4, true},
               {0, false},   {-4, false},   {2100, false}, {2400, true}};
  for (const auto& c : cases) EXPECT_EQ(YDateTime::IsLeapYear(D(c.year, 1, 1)), c.leap) << c.year;
}

TEST(YDateTime, DayOfYearNumberAndWeekday) {
  // The count starts at 0 for 1 January: 31 + 29 = 60 days come before 1 March 2024.
  EXPECT_EQ(YDateTime::GetDayOfYear(D(2024, 3, 1)), 60);
  EXPECT_EQ(YDateTime::GetDayOfYear(D(2023, 3, 1)), 59);
  EXPECT_EQ(YDateTime::GetDayOfYear(D(2023, 13, 1)), 334);  // month 13 counts as December
  EXPECT_EQ(YDateTime::GetDayOfYear(D(2023, 0, 1)), 0);

  // Day 0 is 1 January of year 1 and weekday 0 is Monday, so the weekday is the day number modulo
  // 7. 31 December of year 4 is 3 x 365 + 366 - 1 = 1460.
  const struct {
    int y, m, d;
    int32_t number;
    int32_t weekday;
  } known[] = {
      {1, 1, 1, 0, 0},
      {4, 12, 31, 1460, 1460 % 7},
      {1970, 1, 1, 719162, 3},   // a Thursday
      {2024, 1, 1, 738885, 0},   // a Monday
      {2001, 1, 1, 730485, 0},   // a Monday
  };
  for (const auto& k : known) {
    EXPECT_EQ(YDateTime::GetDayNumber(D(k.y, k.m, k.d)), k.number) << k.y;
    EXPECT_EQ(YDateTime::GetDayOfWeek(D(k.y, k.m, k.d)), k.weekday) << k.y;
  }
  EXPECT_EQ(D(1970, 1, 11).GetDaysSince(1970), 10);
  EXPECT_EQ(D(1969, 12, 31).GetDaysSince(1970), -1);
}

TEST(YDateTime, DayCountRoundTripsEveryDayOfYears1To3000) {
  const uint8_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Counted up by the loops alone, so the expected number does not depend on the formula under
  // test. Only the leap-year answer is borrowed from the class.
  int32_t expected = 0;
  // Reused for each date, so a field that SetFromDayCount failed to set would keep the previous
  // day's value and be noticed.
  YDate back;
  for (int y = 1; y <= 3000; ++y) {
    const bool leap = YDateTime::IsLeapYear(D(y, 1, 1));
    for (int m = 1; m <= 12; ++m) {
      const int days = lengths[m - 1] + (m == 2 && leap ? 1 : 0);
      for (int d = 1; d <= days; ++d, ++expected) {
        const YDate date = D(y, m, d);
        const int32_t n = YDateTime::GetDayNumber(date);
        // FAIL leaves the test at the first mismatch. Otherwise one wrong day could be followed by
        // about a million more messages.
        if (n != expected) FAIL() << y << "-" << m << "-" << d << ": " << n << " != " << expected;
        back.SetFromDayCount(n);
        if (back.year != y || back.month != m || back.day != d)
          FAIL() << n << " gives " << back.year << "-" << (int)back.month << "-" << (int)back.day
                 << ", not " << y << "-" << m << "-" << d;
      }
    }
  }
}

TEST(YDateTime, SecondsAndMicroseconds) {
  EXPECT_EQ(DT(1970, 1, 2, 0, 0, 1).ToSecondsSince(1970), 86401);
  EXPECT_EQ(DT(1970, 1, 2, 0, 0, 1, 5).ToMicrosecondsSince(1970), 86401000005LL);
  // 3723 is 1 x 3600 + 2 x 60 + 3. The 999 microseconds do not count towards whole seconds.
  EXPECT_EQ(DT(1, 1, 2, 1, 2, 3, 999).ToSeconds(), 86400 + 3723);
  EXPECT_EQ(DT(1, 1, 1, 0, 0, 1, 7).ToMicroseconds(), 1000007);

  const YDateTime samples[] = {DT(2024, 2, 29, 23, 59, 59, 999999), DT(1, 1, 1, 0, 0, 0, 0),
                               DT(1999, 12, 31, 12, 30, 45, 123456), DT(3000, 12, 31, 0, 0, 0, 1)};
  for (const YDateTime& t : samples) {
    YDateTime back;
    back.SetFromMicroseconds(t.ToMicroseconds());
    ExpectSame(back, t);
  }
}

TEST(YDateTime, FromTmAndTheClock) {
  struct tm broken = {};
  // struct tm counts years from 1900 and months from 0, so 124 and 0 mean January 2024.
  broken.tm_year = 124;
  broken.tm_mon = 0;
  broken.tm_mday = 31;
  broken.tm_hour = 9;
  broken.tm_min = 5;
  broken.tm_sec = 7;
  YDateTime t;
  // Set so that the expected 0 shows that FromTm clears the microseconds.
  t.microsecond = 3;
  t.FromTm(broken);
  ExpectSame(t, DT(2024, 1, 31, 9, 5, 7, 0));

  // 2024-01-31 09:05:07.75 UTC as absolute time: whole seconds are kept.
  YPlatform::SetAbsoluteTimeSource([] { return 728384707.75; });
  YDateTime utc;
  utc.SetNowUniversal();
  ExpectSame(utc, DT(2024, 1, 31, 9, 5, 7, 0));
  EXPECT_EQ(utc.ToSecondsSince(1970), 1706691907);
  // To the microsecond, in the count ToMicroseconds keeps.
  EXPECT_EQ(YDateTime::NowMicroseconds(), DT(2024, 1, 31, 9, 5, 7, 750000).ToMicroseconds());

  YDateTime local;
  local.SetNow();
  // The expected local time comes from the C library for the same instant, so the test holds in
  // whatever time zone it runs.
  const time_t seconds = 1706691907;
  struct tm expected;
  localtime_r(&seconds, &expected);
  YDateTime fromLibrary;
  fromLibrary.FromTm(expected);
  ExpectSame(local, fromLibrary);
  // Before 2001 too.
  YPlatform::SetAbsoluteTimeSource([] { return -0.5; });
  EXPECT_EQ(YDateTime::NowMicroseconds(), DT(2000, 12, 31, 23, 59, 59, 500000).ToMicroseconds());
  // Removes the fixed source so that later tests do not read it. The checks above are EXPECT,
  // which continue after a failure, so this line is still reached.
  YPlatform::SetAbsoluteTimeSource(nullptr);
}

TEST(YTimeLimit, ReportsOnlyWhenTheLimitIsExceeded) {
  YTimeLimit generous(YString("load"), 1000000000LL);
  EXPECT_EQ(generous.Check().Length(), 0);
  EXPECT_GE(generous.limit, 0);

  // No elapsed time is below 0, so a limit of -1 is exceeded at once and the test need not wait.
  YTimeLimit exceeded(YString("load"), -1);
  const std::u16string text = U16(exceeded.Check());
  // rfind from position 0 tests for a prefix. The measured time in the middle varies, so the
  // message is checked in two pieces around it.
  EXPECT_EQ(text.rfind(u"Time limit exceeded for 'load' - ", 0), 0u);
  EXPECT_NE(text.find(u"ms, limit is -1 ms."), std::u16string::npos);
}

}  // namespace
