#pragma once

#include <memory>
#include <string>

#include <gamification/exports.h>

#include "platform/loaded_library.h"
#include "tool_error.h"

namespace vtx::host {

// A failure of the host itself (the module cannot be loaded, input that cannot be read), as
// opposed to an answer of the module.
using HostError = tools::ToolError;

inline constexpr char16_t kDefaultModuleName[] = u"gamification.dll";

// Why a library did not load or has no such export, for a message ("... not found (error 126)").
std::string DescribeLoadStatus(platform::Status status);

// The module, loaded the way the product loads it: by file name, at run time, with both
// factories looked up by their exported names. Every pointer taken from the module must be
// dropped before the session ends, since that unloads the library.
class ModuleSession {
 public:
  explicit ModuleSession(const std::u16string& file_name = kDefaultModuleName);

  [[nodiscard]] std::shared_ptr<gamification::IModule> CreateModule() const { return create_module_(); }
  [[nodiscard]] gamification::IModule* CreateModuleRaw() const { return create_module_raw_(); }
  // The loaded file, as the system names it.
  [[nodiscard]] const std::string& file_name() const { return file_name_; }

 private:
  platform::LoadedLibrary library_;
  gamification::detail::CreateModuleFunction create_module_ = nullptr;
  gamification::detail::CreateModuleRawFunction create_module_raw_ = nullptr;
  std::string file_name_;
};

}  // namespace vtx::host
