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

}  // namespace vtx::tools
