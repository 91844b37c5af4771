#pragma once

#include <cstdio>
#include <string>

namespace vtx::host {

// The version in a module file, or what stands in its place ("none: no version note").
std::string ModuleFileVersionText(const std::string& file);

// --version: the host's own version, then the module file it would load (it loads it, to be
// sure which file that is, and calls nothing in it) with the version read from that file. A
// module that does not load is reported on the same line, and is no failure of --version.
int RunVersion(const std::u16string& module_name, std::FILE* out);

}  // namespace vtx::host
