#include "version_command.h"

#include "checked_output.h"
#include "exit_status.h"
#include "frame/text_conversion.h"
#include "module_session.h"
#include "platform/file_version.h"
#include "platform/loaded_library.h"
#include "program_version.h"
#include "quoted_text.h"

namespace vtx::host {

namespace {
constexpr char kTool[] = "gamification-host";
}  // namespace

std::string ModuleFileVersionText(const std::string& file) {
  const platform::FileVersion version = platform::ReadFileVersion(file);
  // The text comes from the file: quoted and shortened like any outside text a message echoes.
  if (version.text) return tools::EscapedForMessage(*version.text, 300);
  return "none: " + version.problem;
}

int RunVersion(const std::u16string& module_name, std::FILE* out) {
  std::string text = tools::ProgramVersionLine(kTool);
  platform::Status status = platform::kErrorSuccess;
  const platform::LoadedLibrary library = platform::LoadLibraryByName(module_name.c_str(), status);
  if (!library) {
    text += "module " + tools::QuotedForMessage(to_narrow(module_name), 1000) +
            ": not loaded: " + DescribeLoadStatus(status) + "\n";
  } else {
    const std::string file = platform::LibraryFileName(library, status);
    if (file.empty())
      text += "module " + tools::QuotedForMessage(to_narrow(module_name), 1000) + ": its file is not known: error " +
              std::to_string(status) + "\n";
    else
      text += "module " + file + ": " + ModuleFileVersionText(file) + "\n";
  }
  tools::WriteText(out, text + tools::ProgramLicenceLines());
  return tools::kExitOk;
}

}  // namespace vtx::host
