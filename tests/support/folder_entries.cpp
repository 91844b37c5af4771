#include "folder_entries.h"

#include <fstream>
#include <stdexcept>

namespace vtx::test {

void WriteFolderEntries(const std::filesystem::path& folder, const platform::emulated::format::FolderEntries& entries) {
  for (const platform::emulated::format::FolderEntry& entry : entries) {
    const std::filesystem::path path = folder / std::filesystem::u8path(entry.path);
    if (entry.folder) {
      std::filesystem::create_directories(path);
      continue;
    }
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(entry.bytes.data()), static_cast<std::streamsize>(entry.bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write the test machine's file " + path.string());
  }
}

}  // namespace vtx::test
