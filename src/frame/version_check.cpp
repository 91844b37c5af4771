#include "frame/version_check.h"

#include <vector>

#include "frame/type_name.h"
#include "platform/backends.h"

namespace vtx::ifc {
namespace {

constexpr std::uint32_t kFirstNameBuffer = 256;
// A buffer larger than this that is still too small gives up: the last size tried is 131072.
constexpr std::uint32_t kLastGrowableBuffer = 65536;

constexpr char kWrongVersionTitle[] = "Wrong interface version implemented.\n";
constexpr char kBuildMismatchTitle[] = "Debug - Release Mismatch.\n";

// An address inside this library, for "this library's own name".
const char this_library_anchor = 0;

}  // namespace

std::string ModuleFileName(const void* address) {
  platform::ModulesPort& modules = *platform::Current().modules;
  if (address == nullptr) address = &this_library_anchor;
  platform::ModuleHandle module = nullptr;  // stays null, the host executable, when not found
  modules.GetModuleHandleExW(
      platform::kGetModuleHandleExFlagFromAddress | platform::kGetModuleHandleExFlagUnchangedRefcount, address, module);

  std::vector<char> buffer(kFirstNameBuffer);
  for (;;) {
    std::uint32_t length = 0;
    const platform::Status status =
        modules.GetModuleFileNameA(module, buffer.data(), static_cast<std::uint32_t>(buffer.size()), length);
    if (length < buffer.size()) {
      if (status != platform::kErrorSuccess && status != platform::kErrorInsufficientBuffer) return {};
      return std::string(buffer.data(), length);
    }
    if (buffer.size() > kLastGrowableBuffer) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string ModuleLine(const void* address) { return "Module: " + ModuleFileName(address) + "\n"; }

std::string VersionMessage(const InterfaceBase& object, const std::type_info& interface_type, std::int32_t expected,
                           std::int32_t reported) {
  std::string message = kWrongVersionTitle;
  message += ModuleLine(nullptr);
  message += "Interface: " + RttiTypeName(interface_type);
  message += "\nVersion: " + std::to_string(expected) + "\n";
  message += ModuleLine(object.GetModuleAddress());
  message += "Implementation: " + RttiTypeName(typeid(object));
  message += "\nVersion: " + std::to_string(reported);
  return message;
}

std::string BuildConfigurationMessage(const ModuleInterfaceBase& sibling) {
  std::string message = kBuildMismatchTitle;
  message += "Release";
  message += " module ";
  message += ModuleLine(nullptr);
  message += "\n";
  message += " uses ";
  message += "Debug";
  message += " module ";
  message += ModuleLine(sibling.GetModuleAddress());
  return message;
}

void ThrowWrongIfcVersion(const InterfaceBase& object, const std::type_info& interface_type, std::int32_t expected,
                          std::int32_t reported) {
  throw WrongIfcVersion(VersionMessage(object, interface_type, expected, reported));
}

void ThrowBuildConfigurationMismatch(const ModuleInterfaceBase& sibling) {
  throw WrongIfcVersion(BuildConfigurationMessage(sibling));
}

}  // namespace vtx::ifc
