#include "program_version.h"

#include "gamification_version.h"

namespace vtx::tools {

std::string_view BuiltVersion() { return GAMIFICATION_VERSION_TEXT; }

std::string ProgramVersionLine(std::string_view tool) {
  std::string line(tool);
  line += ' ';
  line += BuiltVersion();
  line += '\n';
  return line;
}

std::string ProgramLicenceLines() { return GAMIFICATION_COPYRIGHT_TEXT "\n"; }

std::string BugReportLine() { return "\nReport bugs to: <" GAMIFICATION_BUG_ADDRESS ">\n"; }

}  // namespace vtx::tools
