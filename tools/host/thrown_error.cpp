#include "thrown_error.h"

#include <typeinfo>

#include <gamification/exceptions.h>

#include "frame/type_name.h"

namespace vtx::host {

ThrownError DescribeThrown(const std::exception& failure) {
  ThrownError thrown{RttiTypeName(typeid(failure)), std::nullopt, std::string(failure.what())};
  if (const auto* product = dynamic_cast<const exceptions::detail::base*>(&failure)) thrown.code = product->code();
  return thrown;
}

ThrownError DescribeUnknownThrown() { return ThrownError{"unknown", std::nullopt, std::nullopt}; }

}  // namespace vtx::host
