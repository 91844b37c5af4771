// The module file's version note reader: whatever the bytes, an answer is either a short
// printable text or a problem, and a file that gave a version gives the same one with bytes
// appended (every table it read still lies inside the file).
#include <algorithm>
#include <vector>

#include "fuzz_check.h"
#include "platform/portable/elf_version_note.h"

namespace portable = vtx::platform::portable;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = vtx::fuzz::Bytes(data, size);
  const portable::ElfVersionNote note = portable::ReadElfVersionNote(bytes);
  if (!note.version) {
    FUZZ_CHECK(!note.problem.empty());
    FUZZ_CHECK(note.elf || note.problem == "not an ELF file");
    return 0;
  }
  FUZZ_CHECK(note.elf);
  FUZZ_CHECK(!note.version->empty() && note.version->size() <= portable::kMostVersionTextBytes);
  FUZZ_CHECK(std::all_of(note.version->begin(), note.version->end(), [](char c) { return c >= 0x20 && c <= 0x7E; }));

  std::vector<std::uint8_t> longer(bytes.begin(), bytes.end());
  longer.resize(longer.size() + 64, 0xA5);
  const portable::ElfVersionNote again = portable::ReadElfVersionNote(longer);
  FUZZ_CHECK(again.version == note.version);
  return 0;
}
