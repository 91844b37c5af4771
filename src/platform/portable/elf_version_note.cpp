#include "platform/portable/elf_version_note.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vtx::platform::portable {
namespace {

constexpr std::uint8_t kElfMagic[] = {0x7F, 'E', 'L', 'F'};
constexpr std::size_t kIdentSize = 16;
constexpr std::uint8_t kClass32 = 1;
constexpr std::uint8_t kClass64 = 2;
constexpr std::uint8_t kLittleEndian = 1;
constexpr std::uint8_t kBigEndian = 2;
constexpr std::uint32_t kSectionTypeNote = 7;
// Section numbers that do not fit the header's 16-bit fields are kept in section 0.
constexpr std::uint32_t kExtendedIndex = 0xFFFF;
constexpr std::size_t kNoteHeaderSize = 12;

// Where the fields lie in the two classes of the format.
struct Layout {
  std::size_t header_size, section_offset_at, section_entry_size_at, section_count_at, name_table_index_at;
  std::size_t entry_size, entry_type_at, entry_offset_at, entry_size_at, entry_link_at;
  bool wide;  // addresses and offsets are 64-bit
};
constexpr Layout kLayout32{52, 0x20, 0x2E, 0x30, 0x32, 40, 4, 16, 20, 24, false};
constexpr Layout kLayout64{64, 0x28, 0x3A, 0x3C, 0x3E, 64, 4, 24, 32, 40, true};

struct Section {
  std::uint32_t name = 0, type = 0, link = 0;
  std::uint64_t offset = 0, size = 0;
};

class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, bool big_endian) : bytes_(bytes), big_endian_(big_endian) {}

  // The caller has checked that the field lies inside the bytes.
  [[nodiscard]] std::uint64_t Read(std::size_t at, std::size_t size) const {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint64_t byte = bytes_[at + (big_endian_ ? i : size - 1 - i)];
      value = value << 8 | byte;
    }
    return value;
  }
  [[nodiscard]] std::uint32_t Read32(std::size_t at) const { return static_cast<std::uint32_t>(Read(at, 4)); }

 private:
  std::span<const std::uint8_t> bytes_;
  bool big_endian_;
};

// Whether [offset, offset + size) lies inside `total` bytes, without overflow.
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t total) {
  return offset <= total && size <= total - offset;
}

std::uint64_t Padded4(std::uint64_t size) { return (size + 3) & ~std::uint64_t{3}; }

ElfVersionNote Problem(bool elf, std::string problem) {
  ElfVersionNote answer;
  answer.elf = elf;
  answer.problem = std::move(problem);
  return answer;
}

// The version text of the first note of our owner and type in a note section's bytes.
ElfVersionNote ReadNotes(std::span<const std::uint8_t> notes, bool big_endian) {
  const Reader reader(notes, big_endian);
  const std::string_view owner(kVersionNoteOwner, sizeof kVersionNoteOwner);  // with its NUL
  std::size_t at = 0;
  while (notes.size() - at >= kNoteHeaderSize) {
    const std::uint32_t name_size = reader.Read32(at);
    const std::uint32_t text_size = reader.Read32(at + 4);
    const std::uint32_t type = reader.Read32(at + 8);
    at += kNoteHeaderSize;
    const std::uint64_t name_span = Padded4(name_size);
    if (!Inside(at, name_span, notes.size())) return Problem(true, "the version note's name runs past its section");
    const std::size_t name_at = at;
    at += static_cast<std::size_t>(name_span);
    const std::uint64_t text_span = Padded4(text_size);
    if (!Inside(at, text_span, notes.size())) return Problem(true, "the version note's text runs past its section");
    const std::size_t text_at = at;
    at += static_cast<std::size_t>(text_span);
    const bool ours = name_size == owner.size() &&
                      std::equal(owner.begin(), owner.end(), notes.begin() + static_cast<std::ptrdiff_t>(name_at),
                                 [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
    if (!ours || type != kVersionNoteType) continue;

    std::string_view text(reinterpret_cast<const char*>(notes.data() + text_at), text_size);
    while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    if (text.empty()) return Problem(true, "the version note is empty");
    if (text.size() > kMostVersionTextBytes) return Problem(true, "the version note is too long");
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }))
      return Problem(true, "the version note is no printable text");
    ElfVersionNote answer;
    answer.elf = true;
    answer.version = std::string(text);
    return answer;
  }
  return Problem(true, "no version note");
}

}  // namespace

ElfVersionNote ReadElfVersionNote(std::span<const std::uint8_t> file) {
  if (file.size() < kIdentSize || !std::equal(std::begin(kElfMagic), std::end(kElfMagic), file.begin()))
    return Problem(false, "not an ELF file");
  const std::uint8_t file_class = file[4];
  const std::uint8_t byte_order = file[5];
  if (file_class != kClass32 && file_class != kClass64) return Problem(true, "an ELF file of an unknown class");
  if (byte_order != kLittleEndian && byte_order != kBigEndian)
    return Problem(true, "an ELF file of an unknown byte order");
  const Layout& layout = file_class == kClass64 ? kLayout64 : kLayout32;
  if (file.size() < layout.header_size) return Problem(true, "the ELF header is cut short");
  const Reader reader(file, byte_order == kBigEndian);
  const std::size_t offset_size = layout.wide ? 8 : 4;

  const std::uint64_t table_offset = reader.Read(layout.section_offset_at, offset_size);
  const std::uint64_t entry_size = reader.Read(layout.section_entry_size_at, 2);
  std::uint64_t count = reader.Read(layout.section_count_at, 2);
  std::uint32_t name_table = static_cast<std::uint32_t>(reader.Read(layout.name_table_index_at, 2));
  if (table_offset == 0) return Problem(true, "no section table, so no version note");
  if (entry_size < layout.entry_size) return Problem(true, "the ELF section entries are too small");
  const auto section = [&](std::uint64_t index) {
    const std::size_t at = static_cast<std::size_t>(table_offset + index * entry_size);
    Section entry;
    entry.name = reader.Read32(at);
    entry.type = reader.Read32(at + layout.entry_type_at);
    entry.offset = reader.Read(at + layout.entry_offset_at, offset_size);
    entry.size = reader.Read(at + layout.entry_size_at, offset_size);
    entry.link = reader.Read32(at + layout.entry_link_at);
    return entry;
  };
  if (!Inside(table_offset, entry_size, file.size()))
    return Problem(true, "the ELF section table lies outside the file");
  if (count == 0) count = section(0).size;
  if (name_table == kExtendedIndex) name_table = section(0).link;
  // count is at most 2^64 / entry_size only when it fits the file, which the division checks.
  if (count > (file.size() - table_offset) / entry_size)
    return Problem(true, "the ELF section table lies outside the file");
  if (name_table >= count) return Problem(true, "the ELF section names are missing");

  const Section names = section(name_table);
  if (!Inside(names.offset, names.size, file.size()))
    return Problem(true, "the ELF section names lie outside the file");
  const std::span<const std::uint8_t> name_bytes =
      file.subspan(static_cast<std::size_t>(names.offset), static_cast<std::size_t>(names.size));
  const std::string_view wanted(kVersionNoteSection, sizeof kVersionNoteSection);  // with its NUL
  for (std::uint64_t index = 0; index < count; ++index) {
    const Section entry = section(index);
    if (entry.name >= name_bytes.size() || name_bytes.size() - entry.name < wanted.size() ||
        std::memcmp(name_bytes.data() + entry.name, wanted.data(), wanted.size()) != 0)
      continue;
    if (entry.type != kSectionTypeNote) return Problem(true, "the version section is no note section");
    if (!Inside(entry.offset, entry.size, file.size()))
      return Problem(true, "the version section lies outside the file");
    return ReadNotes(file.subspan(static_cast<std::size_t>(entry.offset), static_cast<std::size_t>(entry.size)),
                     byte_order == kBigEndian);
  }
  return Problem(true, "no version note");
}

}  // namespace vtx::platform::portable
