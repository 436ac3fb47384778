#pragma once
#include <cstdint>
#include <ctime>

#include "core/YString.h"

// Time of day. Fields are not validated.
struct YTime {
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;  // 60 passes through from the C library
  int32_t microsecond = 0;

  // "09:05:07", or "09:05:07.250000" with the unpadded microsecond count.
  YString ToText(bool withFraction = false) const;
  // "090507"
  YString ToCompactText() const;
  // "9:05:07"
  YString ToTextHMS() const;
  static YString ToTextHMS(int32_t hours, int32_t minutes, int32_t seconds);
  // Hours are not limited to a day: 93784 gives "26:03:04".
  static YString DurationToText(int64_t seconds);

  // Readings fall back to 00:00:00.000000 field by field; they never throw.
  static YTime Parse(const YString& text);
  static YTime ParseCompact(const YString& text);
  static YTime ParseHMS(const YString& text);
};

// Calendar date in the Gregorian calendar extended backwards.
struct YDate {
  int16_t year = 1980;
  uint8_t month = 1;
  uint8_t day = 1;

  // Days from 1 January of the epoch year.
  int32_t GetDaysSince(int32_t epochYear) const;
  // Sets the date whose day number (days from 0001-01-01) is n.
  void SetFromDayCount(int32_t n);

  YString ToText() const;         // "2024-01-31"
  YString ToCompactText() const;  // "20240131"
  YString ToTextDMY() const;      // "31.1.2024"

  // Readings start from 1980-01-01 and fall back field by field.
  static YDate Parse(const YString& text);
  static YDate ParseCompact(const YString& text);
  // Throws unless day, month and year are all read.
  static YDate ParseDMY(const YString& text);
};

// A date-time in the file system's form: seconds since 1904-01-01 in 48
// bits, and a fraction of a second in 1/65536.
struct YUTCDateTime {
  uint16_t highSeconds;
  uint32_t lowSeconds;
  uint16_t fraction;
};

// The system's date-time value: the time part first, the date part last.
// The default is 1980-01-01 00:00:00.000000.
struct YDateTime : YTime, YDate {
  static bool IsLeapYear(const YDate& date);
  static int32_t GetDayOfYear(const YDate& date);  // 0 for 1 January
  static int32_t GetDayNumber(const YDate& date);  // 0 for 0001-01-01
  static int32_t GetDayOfWeek(const YDate& date);  // 0 Monday .. 6 Sunday

  int64_t ToSeconds() const;  // since 0001-01-01 00:00:00, microseconds ignored
  int64_t ToMicroseconds() const;
  int64_t ToSecondsSince(int32_t epochYear) const;
  int64_t ToMicrosecondsSince(int32_t epochYear) const;

  void SetFromMicroseconds(int64_t microseconds);
  void FromTm(const struct tm& broken);
  void SetNow();           // local time, whole seconds
  void SetNowUniversal();  // UTC, whole seconds
  // Now by the platform's absolute clock (UTC, to the microsecond, its
  // test seam included), counted as ToMicroseconds counts.
  static int64_t NowMicroseconds();
  // The whole seconds since 1904-01-01 00:00:00 as a 48-bit count split
  // into its high 16 and low 32 bits; the fraction is left as it is. No
  // time-zone conversion.
  void ToUTCDateTime(YUTCDateTime& out) const;

  YString ToText() const;                                // "2024-01-31 09:05:07"
  YString ToCompactText(bool withUnderscores = false) const;  // "20240131 090507"
  YString ToTextDMY() const;                             // "31.1.2024 9:05:07"
  // Date, blanks, time; throws "Invalid datetime format." without a blank.
  static YDateTime Parse(const YString& text);
  // Reads only the one form the update index writer writes,
  // "YYYY-MM-DD HH:MM:SS" optionally followed by "." and the microsecond
  // count in 1 to 6 digits, naming a day of the calendar and a time of day;
  // false for anything else (no blank around it, no other separator).
  static bool ReadExact(const YString& text, YDateTime* out);
};

// Stopwatch that checks the elapsed time against a limit.
class YTimeLimit {
 public:
  YTimeLimit(const YString& name, int64_t limitMs);
  // The diagnostic text when more than the limit has elapsed, else empty.
  YString Check() const;

  int64_t start;  // milliseconds
  YString name;
  int64_t limit;  // milliseconds
};
