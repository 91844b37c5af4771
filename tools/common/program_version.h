#pragma once

#include <string>
#include <string_view>

namespace vtx::tools {

// "0.1.0 (commit abc123def456)": the version this program was built as, which the module built
// with it carries too.
std::string_view BuiltVersion();

// "TOOL 0.1.0 (commit abc123def456)\n", the first line of every tool's --version.
std::string ProgramVersionLine(std::string_view tool);

// The last lines of every tool's --version: whose it is and, in one line, its licence.
std::string ProgramLicenceLines();

// The last line of every tool's --help: where bugs are reported.
std::string BugReportLine();

}  // namespace vtx::tools
