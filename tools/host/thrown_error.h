#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace vtx::host {

// What a translator threw, as the output shows it: its dynamic type, its code (for the
// product's exceptions) and its message; an exception of a type that says nothing about itself
// has only the type "unknown".
struct ThrownError {
  std::string type;
  std::optional<std::int32_t> code;
  std::optional<std::string> message;
};
ThrownError DescribeThrown(const std::exception& failure);
ThrownError DescribeUnknownThrown();

}  // namespace vtx::host
