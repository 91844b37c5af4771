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
  // The wide call, as every other reading of the environment here; the setting's name and a
  // valid value are ASCII, and any other unit makes the value no number.
  wchar_t name[sizeof kRecheckSetting];
  for (std::size_t i = 0; i < sizeof kRecheckSetting; ++i) name[i] = static_cast<wchar_t>(kRecheckSetting[i]);
  wchar_t wide[32];
  const DWORD length = ::GetEnvironmentVariableW(name, wide, 32);
  if (length == 0) return kDefaultRecheckInterval;
  if (length >= 32) return kDefaultRecheckInterval;
  std::string text(length, '\0');
  for (DWORD i = 0; i < length; ++i) text[i] = wide[i] < 0x80 ? static_cast<char>(wide[i]) : '?';
  return RecheckIntervalOf(text);
#else
  const char* text = std::getenv(kRecheckSetting);
  if (text == nullptr) return kDefaultRecheckInterval;
  return RecheckIntervalOf(std::string_view(text));
#endif
}

}  // namespace vtx::settings::stand_in
