#include "recheck_interval.h"

#include <cstdint>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace vtx::settings::stand_in {

std::chrono::milliseconds RecheckIntervalOf(std::optional<std::string_view> setting) {
  if (!setting || setting->empty()) return kDefaultRecheckInterval;
  std::int64_t milliseconds = 0;
  for (const char c : *setting) {
    if (c < '0' || c > '9') return kDefaultRecheckInterval;
    milliseconds = milliseconds * 10 + (c - '0');
    if (milliseconds > kLongestRecheckInterval.count()) return kDefaultRecheckInterval;
  }
  return std::chrono::milliseconds(milliseconds);
}

std::chrono::milliseconds RecheckInterval() {
#if defined(_WIN32)
  // The process environment itself, as for the machine folder. A setting longer than the buffer
  // names no interval a day holds.
  char text[32];
  const DWORD length = ::GetEnvironmentVariableA(kRecheckSetting, text, sizeof text);
  if (length == 0) return kDefaultRecheckInterval;
  if (length >= sizeof text) return kDefaultRecheckInterval;
  return RecheckIntervalOf(std::string_view(text, length));
#else
  const char* text = std::getenv(kRecheckSetting);
  if (text == nullptr) return kDefaultRecheckInterval;
  return RecheckIntervalOf(std::string_view(text));
#endif
}

}  // namespace vtx::settings::stand_in
