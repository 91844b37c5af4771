#include "install_state/running_version.h"

#include <string>

#include "install_state/registry_values.h"
#include "install_state/state.h"

namespace vtx::provo {
namespace {

constexpr std::uint32_t kSecondLayout = 0x80000000u;

void AppendDecimal(std::u16string& text, std::uint32_t value) {
  const std::string digits = std::to_string(value);
  text.append(digits.begin(), digits.end());
}

}  // namespace

std::u16string FormatVersion(std::uint32_t number) {
  std::uint32_t major = kUnreadableVersion;
  std::uint32_t minor = kUnreadableVersion;
  std::uint32_t build = kUnreadableVersion;
  if (number != kUnreadableVersion) {
    build = number & 0xFFFF;
    if ((number & kSecondLayout) != 0) {
      major = (number >> 16) & 0x7FFF;
      minor = 0;
    } else {
      major = number >> 24;
      minor = (number >> 16) & 0xFF;
    }
  }
  std::u16string text;
  AppendDecimal(text, major);
  text += u'.';
  AppendDecimal(text, minor);
  text += u'.';
  AppendDecimal(text, build);
  return text;
}

bool ReadRunningVersion(std::uint32_t& number) {
  {
    State state;
    if (!state.load()) return false;
  }
  if (!ReadRegistryDword(kVolatileKey, kRunningVersionValue, number, platform::kKeyWow6432Key))
    number = kUnreadableVersion;
  return true;
}

}  // namespace vtx::provo
