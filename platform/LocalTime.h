// The wall-clock time in the user's time zone, for names that carry a date (file backups).
#pragma once

struct LocalTime {
  int Year = 1970;   // four digits
  int Month = 1;     // 1-12
  int Day = 1;       // 1-31
  int Hour = 0;      // 0-23
  int Minute = 0;    // 0-59
  int Second = 0;    // 0-60 (a leap second)
};

// Now, in local time; the epoch when the clock cannot be read.
LocalTime LocalTimeNow();
