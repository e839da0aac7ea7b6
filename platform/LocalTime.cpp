#include "platform/LocalTime.h"

#include <ctime>

LocalTime LocalTimeNow() {
  LocalTime result;
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  // The re-entrant forms: the host may call localtime on another thread.
#if defined(_WIN32)
  if (localtime_s(&parts, &now) != 0) return result;
#else
  if (localtime_r(&now, &parts) == nullptr) return result;
#endif
  result.Year = parts.tm_year + 1900;
  result.Month = parts.tm_mon + 1;
  result.Day = parts.tm_mday;
  result.Hour = parts.tm_hour;
  result.Minute = parts.tm_min;
  result.Second = parts.tm_sec;
  return result;
}
