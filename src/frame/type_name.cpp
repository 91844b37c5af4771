#include "frame/type_name.h"

#include <cstdlib>
#include <memory>

#if defined(__GNUC__)
#include <cxxabi.h>
#endif

namespace vtx {

std::string RttiTypeName(const std::type_info& type) {
#if defined(_MSC_VER)
  return type.name();  // already "class ns::Name"
#else
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                        &std::free);
  return std::string("class ") + (status == 0 && demangled ? demangled.get() : type.name());
#endif
}

}  // namespace vtx
