/*
 * Converts between calendar dates, day numbers counted from 0001-01-01 and counts of seconds or
 * microseconds, and fills dates from the platform's clocks. The day number is the common currency:
 * the weekday, the epoch differences and the time counts are computed from it, and SetFromDayCount
 * turns it back into a date. The time limit at the end stands apart and works on milliseconds of
 * the monotonic clock.
 */
#include "core/YDateTime.h"

#include <cmath>

#include "core/YFormat.h"
#include "platform/YClock.h"

namespace {

const int32_t kDaysBefore[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

constexpr int64_t kMicrosPerDay = 86400000000LL;

// 365 days for each year before this one, plus one for each leap year among them. For 1970 that is
// 718685 + 492 - 19 + 4 = 719162.
int32_t DayNumberOfNewYear(int32_t year) {
  const int32_t b = year - 1;
  return 365 * year + b / 4 - b / 100 + b / 400 - 365;
}

bool IsLeap(int32_t year) {
  return year > 0 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Whole seconds of the current time counted from 1970-01-01 UTC.
time_t NowSeconds() {
  // floor rather than a plain cast, so that a time before 1970 with a fraction also rounds down to
  // the earlier second.
  return (time_t)std::floor(YPlatform::AbsoluteTime() + YPlatform::kAbsoluteTimeEpochOffset);
}

}  // namespace

bool YDateTime::IsLeapYear(const YDate& date) { return IsLeap(date.year); }

// The month is clamped to 1 to 12 because it indexes the table; the day is used as it stands. 1
// March 2024 gives 60 + 1 - 1 = 60.
int32_t YDateTime::GetDayOfYear(const YDate& date) {
  int32_t month = date.month;
  if (month > 12) month = 12;
  if (month < 1) month = 1;
  return kDaysBefore[IsLeap(date.year) ? 1 : 0][month - 1] + date.day - 1;
}

int32_t YDateTime::GetDayNumber(const YDate& date) {
  const int32_t y = date.year;
  const int32_t b = y - 1;
  return 365 * y + b / 4 - b / 100 + b / 400 + GetDayOfYear(date) - 365;
}

// Day 0 is a Monday, so the remainder is the weekday itself: 719162 % 7 = 3, and 1970-01-01 was a
// Thursday.
int32_t YDateTime::GetDayOfWeek(const YDate& date) { return GetDayNumber(date) % 7; }

int32_t YDate::GetDaysSince(int32_t epochYear) const {
  return YDateTime::GetDayNumber(*this) - DayNumberOfNewYear(epochYear);
}

// Estimates the year by taking the leap days out of n, then corrects it by one year if the day
// falls outside. For n = 1460 the estimate is year 5, whose first day is 1461; the day of the year
// is -1, so it steps back to year 4 and gets day 365, 31 December.
void YDate::SetFromDayCount(int32_t n) {
  const int32_t b = n / 365 - 1;
  const int32_t leapDays = b / 4 - b / 100 + b / 400;
  int32_t y = (n - leapDays) / 365 + 1;
  int32_t dayOfYear = n - DayNumberOfNewYear(y);
  if (dayOfYear < 0) {
    --y;
    dayOfYear = n - DayNumberOfNewYear(y);
  } else if (dayOfYear >= (IsLeap(y) ? 366 : 365)) {
    ++y;
    dayOfYear = n - DayNumberOfNewYear(y);
  }
  const int32_t* before = kDaysBefore[IsLeap(y) ? 1 : 0];
  // No month is longer than 31 days, so this first guess is never too late and the loop only has
  // to move forward. Day 59 of a common year starts at month 2 and moves to 3, giving 1 March.
  int32_t m = dayOfYear / 31 + 1;
  if (m < 1) m = 1;
  while (m < 12 && dayOfYear >= before[m]) ++m;
  year = (int16_t)y;
  month = (uint8_t)m;
  day = (uint8_t)(dayOfYear - before[m - 1] + 1);
}

// The hour and the day number are widened before multiplying; the seconds of the days alone pass
// 32 bits after day 24855.
int64_t YDateTime::ToSeconds() const {
  return (int64_t)hour * 3600 + minute * 60 + second + (int64_t)GetDayNumber(*this) * 86400;
}

int64_t YDateTime::ToMicroseconds() const {
  return ((int64_t)hour * 3600 + minute * 60 + second) * 1000000 + microsecond +
         (int64_t)GetDayNumber(*this) * kMicrosPerDay;
}

int64_t YDateTime::ToSecondsSince(int32_t epochYear) const {
  return (int64_t)hour * 3600 + minute * 60 + second + (int64_t)GetDaysSince(epochYear) * 86400;
}

int64_t YDateTime::ToMicrosecondsSince(int32_t epochYear) const {
  return ((int64_t)hour * 3600 + minute * 60 + second) * 1000000 + microsecond +
         (int64_t)GetDaysSince(epochYear) * kMicrosPerDay;
}

// The inverse of ToMicroseconds for counts from 0 up: the remainder of a day gives the time, the
// quotient the date. 90061000001 gives day 1, 01:01:01.000001.
void YDateTime::SetFromMicroseconds(int64_t t) {
  const int64_t r = t % kMicrosPerDay;
  microsecond = (int32_t)(r % 1000000);
  const int64_t s = r / 1000000;
  second = (uint8_t)(s % 60);
  minute = (uint8_t)((s / 60) % 60);
  hour = (uint8_t)(s / 3600);
  SetFromDayCount((int32_t)(t / kMicrosPerDay));
}

void YDateTime::FromTm(const struct tm& broken) {
  hour = (uint8_t)broken.tm_hour;
  minute = (uint8_t)broken.tm_min;
  second = (uint8_t)broken.tm_sec;
  microsecond = 0;
  // The C library counts years from 1900 and months from 0.
  year = (int16_t)(broken.tm_year + 1900);
  month = (uint8_t)(broken.tm_mon + 1);
  day = (uint8_t)broken.tm_mday;
}

void YDateTime::SetNow() {
  *this = YDateTime();
  const time_t now = NowSeconds();
  struct tm local;
  // If the conversion fails, the value stays at the default set above.
  if (localtime_r(&now, &local)) FromTm(local);
}

int64_t YDateTime::NowMicroseconds() {
  YDate start;
  // Month and day keep their default of 1, so this is 1 January 2001.
  start.year = 2001;
  // The absolute clock counts from 2001-01-01 00:00:00 UTC.
  return (int64_t)GetDayNumber(start) * 86400000000LL + (int64_t)std::floor(YPlatform::AbsoluteTime() * 1e6);
}

void YDateTime::SetNowUniversal() {
  *this = YDateTime();
  const int64_t s = (int64_t)NowSeconds();
  const int64_t r = s % 86400;
  hour = (uint8_t)(r / 3600);
  // r / 60 counts the minutes of the whole day, so those of the full hours come off.
  minute = (uint8_t)(r / 60 - hour * 60);
  second = (uint8_t)(r % 60);
  microsecond = 0;
  SetFromDayCount(DayNumberOfNewYear(1970) + (int32_t)(s / 86400));
}

namespace {
int64_t NowMilliseconds() { return (int64_t)YPlatform::MonotonicMilliseconds(); }
}  // namespace

YTimeLimit::YTimeLimit(const YString& name_, int64_t limitMs)
    : start(NowMilliseconds()), name(name_), limit(limitMs) {}

YString YTimeLimit::Check() const {
  // The start is never moved, so repeated checks all measure from construction.
  const int64_t elapsed = NowMilliseconds() - start;
  // Reaching the limit exactly still passes: with a limit of 100 ms the text first appears at 101.
  if (elapsed <= limit) return YString();
  return YFormat::Create(YString("Time limit exceeded for '{0}' - {1}ms, limit is {2} ms."))
      .Arg(name)
      .ArgInt64(elapsed)
      .ArgInt64(limit)
      .GetResult();
}
