#include "module_session.h"

#include "frame/error_names.h"
#include "frame/text_conversion.h"
#include "frame/version_check.h"
#include "quoted_text.h"

namespace vtx::host {

std::string DescribeLoadStatus(platform::Status status) {
  const std::string error = "(error " + DescribeError(status) + ")";
  switch (status) {
    case platform::kErrorModNotFound: return "the library or one it needs was not found " + error;
    case platform::kErrorProcNotFound: return "no such export " + error;
    case platform::kErrorBadExeFormat:
      return "the file is no library for this system: not a valid Win32 application " + error;
    default: return "error " + DescribeError(status);
  }
}

namespace {

template <class Function>
Function Find(const platform::LoadedLibrary& library, const char* symbol, const std::string& module_name) {
  platform::Status status = platform::kErrorSuccess;
  void* address = platform::FindSymbol(library, symbol, status);
  if (address == nullptr)
    throw HostError("module " + tools::Quoted(module_name) + " has no export " + symbol + ": " +
                    DescribeLoadStatus(status));
  return reinterpret_cast<Function>(address);
}

}  // namespace

ModuleSession::ModuleSession(const std::u16string& file_name) {
  const std::string requested = to_narrow(file_name);
  platform::Status status = platform::kErrorSuccess;
  library_ = platform::LoadLibraryByName(file_name.c_str(), status);
  if (!library_) throw HostError("cannot load module " + tools::Quoted(requested) + ": " + DescribeLoadStatus(status));
  create_module_ =
      Find<gamification::detail::CreateModuleFunction>(library_, gamification::detail::kCreateModuleSymbol, requested);
  create_module_raw_ = Find<gamification::detail::CreateModuleRawFunction>(
      library_, gamification::detail::kCreateModuleRawSymbol, requested);
  file_name_ = ifc::ModuleFileName(reinterpret_cast<const void*>(create_module_raw_));
}

}  // namespace vtx::host
