#pragma once

#include <optional>
#include <string>

namespace vtx::platform {

struct FileVersion {
  std::optional<std::string> text;  // the version the file carries
  std::string problem;              // without one: why ("no version resource", "not an ELF file", ...)
};

// The version a binary of this project carries in its file: on Windows the ProductVersion of its
// version resource (GetFileVersionInfoW; the file version's four numbers when it has no such
// string), elsewhere the text of its ELF version note (portable/elf_version_note.h). `path` is
// the file as the system's narrow calls name it (GetModuleFileNameA's answer). It reads the real
// file system whatever backends are current: the file is a module this process loaded, never a
// file of an emulated machine.
FileVersion ReadFileVersion(const std::string& path);

}  // namespace vtx::platform
