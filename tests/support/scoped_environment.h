#pragma once

#include <optional>
#include <string>

namespace vtx::test {

// Sets (or, with no value, removes) one environment setting of this process for the scope, in
// the process environment itself, and puts the previous state back at its end.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const std::optional<std::string>& value);
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment();

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace vtx::test
