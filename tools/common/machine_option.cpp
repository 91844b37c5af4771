#include "machine_option.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "quoted_text.h"
#include "tool_error.h"

#if GAMIFICATION_EMULATION
#include "platform/emulated/emulated_machine.h"
#include "platform/emulated/offered_machine.h"
#endif

namespace vtx::tools {

#if GAMIFICATION_EMULATION

std::unique_ptr<const platform::emulated::EmulatedMachine> ReadMachine(const std::string& folder, const char* tool) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::u8path(folder), error);
  if (error) throw ToolError("machine " + Quoted(folder) + ": " + error.message(), FailureKind::kMachine, folder);
  // The file is a path the user named (or one inside it) and is shown whole, however deep the
  // folder lies; only the reason, which may echo the file's content, is cut.
  const auto shown = [](const std::filesystem::path& path) {
    const std::u8string file = path.u8string();
    return Escaped(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
  };
  try {
    auto machine = std::make_unique<const platform::emulated::EmulatedMachine>(absolute);
    for (const platform::emulated::MachineWarning& warning : machine->warnings())
      std::fprintf(stderr, "%s: machine: %s: warning: %s\n", tool, shown(warning.file).c_str(),
                   warning.message.c_str());
    return machine;
  } catch (const platform::emulated::MachineError& failure) {
    const std::u8string file = failure.file().u8string();
    const std::string file_text(reinterpret_cast<const char*>(file.data()), file.size());
    std::string where = shown(failure.file());
    if (failure.line() != 0) where += ":" + std::to_string(failure.line());
    throw ToolError("machine: " + where + ": " + EscapedForMessage(failure.reason(), 1000), FailureKind::kMachine,
                    file_text);
  }
}

void SetMachineSetting(const std::filesystem::path& folder) {
#ifdef _WIN32
  std::wstring name(platform::emulated::kMachineSetting,
                    platform::emulated::kMachineSetting + sizeof(platform::emulated::kMachineSetting) - 1);
  // _wputenv rather than _wputenv_s, which the msvcrt.dll of Windows XP lacks; it copies the text.
  if (::_wputenv((name + L"=" + folder.wstring()).c_str()) != 0)
    throw ToolError("cannot set " + std::string(platform::emulated::kMachineSetting));
#else
  if (::setenv(platform::emulated::kMachineSetting, folder.c_str(), 1) != 0)
    throw ToolError("cannot set " + std::string(platform::emulated::kMachineSetting));
#endif
}

void UseMachine(const std::string& folder, const char* tool) {
  std::unique_ptr<const platform::emulated::EmulatedMachine> machine = ReadMachine(folder, tool);
  SetMachineSetting(machine->folder());
  // This program's ports serve the machine just read rather than reading the folder again.
  platform::emulated::OfferDefaultMachine(std::move(machine));
}

#else

std::unique_ptr<const platform::emulated::EmulatedMachine> ReadMachine(const std::string& folder, const char*) {
  throw ToolError("this build has no emulated machines", FailureKind::kMachine, folder);
}

void SetMachineSetting(const std::filesystem::path&) {}

void UseMachine(const std::string& folder, const char*) {
  throw ToolError("--machine: this build has no emulated machines", FailureKind::kMachine, folder);
}

#endif

}  // namespace vtx::tools
