/*
 * Gives one environment variable another value for a scope. The constructor reads the present
 * state with Get before Set changes it, and the destructor hands that state back to Set. An absent
 * variable is carried as nullopt, which makes Set remove it, so absent and empty stay apart.
 */
#include "scoped_environment.h"

#include <filesystem>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace vtx::test {
namespace {

#if defined(_WIN32)

// Setting values are UTF-8 here; the system takes UTF-16.
std::wstring Wide(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
}

std::optional<std::string> Get(const std::string& name) {
  const std::wstring wide_name = Wide(name);
  const DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  // Only an absent variable gives 0: an empty one still needs room for its terminator and gives 1.
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  // The first size counts the terminator, the second does not: "abc" gives 4, then 3.
  value.resize(::GetEnvironmentVariableW(wide_name.c_str(), value.data(), size));
  const std::u8string utf8 = std::filesystem::path(value).u8string();
  return std::string(utf8.begin(), utf8.end());
}

void Set(const std::string& name, const std::optional<std::string>& value) {
  ::SetEnvironmentVariableW(Wide(name).c_str(), value ? Wide(*value).c_str() : nullptr);
}

#else

std::optional<std::string> Get(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void Set(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

#endif

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), previous_(Get(name_)) {
  Set(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() { Set(name_, previous_); }

}  // namespace vtx::test
