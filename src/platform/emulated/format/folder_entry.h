#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vtx::platform::emulated::format {

// One entry of a machine folder as a writer of the machine format makes it: a path below the
// folder ('/' between its components, UTF-8) and the file's bytes, or a folder. Writers return
// entries rather than writing files, so that whoever puts them on a disk (a capture, privately
// and atomically; a test, in its temporary folder) decides how, and a reader of the same kind
// reads back what the writer made.
struct FolderEntry {
  std::string path;
  bool folder = false;
  std::vector<std::uint8_t> bytes;

  friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

using FolderEntries = std::vector<FolderEntry>;

}  // namespace vtx::platform::emulated::format
