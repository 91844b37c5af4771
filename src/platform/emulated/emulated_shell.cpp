#include "platform/emulated/emulated_shell.h"

#include <optional>
#include <string>

#include "platform/portable/environment_expansion.h"
#include "platform/portable/utf_strings.h"

namespace vtx::platform::emulated {
namespace {

constexpr std::u16string_view kCommonAppDataVariable = u"ProgramData";

}  // namespace

EmulatedShell::EmulatedShell(const MachineEnvironment& environment, const MachineDrives& drives, ShellPort& host)
    : environment_(environment), drives_(drives), host_(host) {}

HResult EmulatedShell::SHGetFolderPathW(int csidl, std::uint32_t, char16_t* path) {
  if (path == nullptr) return kEInvalidArg;
  if (csidl != kCsidlCommonAppData) return kEInvalidArg;
  const std::optional<std::u16string> folder = environment_.Find(kCommonAppDataVariable);
  if (!folder || folder->empty()) return HResultFromWin32(kErrorFileNotFound);
  if (folder->size() >= kMaxPath) return HResultFromWin32(kErrorInsufficientBuffer);
  folder->copy(path, folder->size());
  path[folder->size()] = 0;
  return kSOk;
}

Status EmulatedShell::ExpandEnvironmentStringsW(const char16_t* source, char16_t* destination, std::uint32_t size,
                                                std::uint32_t& length) {
  if (source == nullptr) return kErrorInvalidParameter;
  const std::u16string expanded = portable::ExpandEnvironmentReferences(
      source, [this](std::u16string_view name) { return environment_.Find(name); });
  return portable::AnswerExpansion(expanded, destination, size, length);
}

Status EmulatedShell::GetFileAttributesW(const char16_t* path, std::uint32_t& attributes) {
  std::u16string host_path;
  const Status mapped = drives_.MapPath(portable::NulTerminated(path), host_path);
  if (mapped != kErrorSuccess) return mapped;
  return host_.GetFileAttributesW(host_path.c_str(), attributes);
}

}  // namespace vtx::platform::emulated
