#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

#include <gamification/interface_base.h>

namespace vtx::ifc {

// The narrow file name of the library that holds `address`; with a null address, this library's.
// When the system knows no module for the address, the host executable's. Empty when the name
// cannot be read or is longer than the largest buffer tried (131072 bytes).
std::string ModuleFileName(const void* address);

// "Module: <file name>\n".
std::string ModuleLine(const void* address);

// The text of a version mismatch: this library, the interface and the version expected, the
// implementing library, the object's type and the version it reported.
std::string VersionMessage(const InterfaceBase& object, const std::type_info& interface_type, std::int32_t expected,
                           std::int32_t reported);

// The text of a debug sibling refused by this release library.
std::string BuildConfigurationMessage(const ModuleInterfaceBase& sibling);

// Throws WrongIfcVersion with VersionMessage. The caller compares; this only reports.
[[noreturn]] void ThrowWrongIfcVersion(const InterfaceBase& object, const std::type_info& interface_type,
                                       std::int32_t expected, std::int32_t reported);

// Compares and throws on a mismatch.
template <class Interface>
void CheckIfcVersion(const InterfaceBase& object, std::int32_t expected, std::int32_t reported) {
  if (reported != expected) ThrowWrongIfcVersion(object, typeid(Interface), expected, reported);
}

// Throws WrongIfcVersion with BuildConfigurationMessage. The caller compares; this only reports.
[[noreturn]] void ThrowBuildConfigurationMismatch(const ModuleInterfaceBase& sibling);

// Throws WrongIfcVersion with BuildConfigurationMessage when the sibling is a debug build. Inline,
// like CheckIfcVersion: a binding asks on every telemetry event.
inline void CheckBuildConfiguration(const ModuleInterfaceBase& sibling) {
  if ((sibling.GetBuildConfiguration() & kDebugBuildConfigurationBit) != 0) ThrowBuildConfigurationMismatch(sibling);
}

}  // namespace vtx::ifc
