// The version note read out of ELF files built here byte by byte: both classes and byte orders,
// and files that lie about their tables, which must give a problem and never a read outside.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/portable/elf_version_note.h"

namespace vtx::platform::portable {
namespace {

struct Note {
  std::string owner = "gamification";
  std::uint32_t type = 1;
  std::string text = "1.2.3 (commit 0123456789ab)";
};

struct ElfSpec {
  bool wide = true;  // ELFCLASS64
  bool big_endian = false;
  std::string section = ".note.gamification.version";
  std::uint32_t section_type = 7;  // SHT_NOTE
  std::vector<Note> notes = {Note{}};
};

// Where the builder put things, for the cases that damage them.
struct Built {
  std::vector<std::uint8_t> bytes;
  std::size_t table_offset_field = 0, section_count_field = 0, names_index_field = 0;
  std::size_t table = 0, entry_size = 0;  // the section table and the size of one entry
  std::size_t note_data = 0;              // the first note's header
  bool wide = true, big_endian = false;
};

void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, std::size_t size, bool big_endian) {
  if (bytes.size() < at + size) bytes.resize(at + size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[at + (big_endian ? size - 1 - i : i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Align(std::vector<std::uint8_t>& bytes, std::size_t to) {
  while (bytes.size() % to != 0) bytes.push_back(0);
}

// Header, section names, the note section's data, then the section table: [0] null, [1] the
// note section, [2] the names.
Built BuildElf(const ElfSpec& spec) {
  Built built;
  built.wide = spec.wide;
  built.big_endian = spec.big_endian;
  const bool be = spec.big_endian;
  const std::size_t word = spec.wide ? 8 : 4;
  std::vector<std::uint8_t>& bytes = built.bytes;
  bytes = {0x7F, 'E', 'L', 'F', static_cast<std::uint8_t>(spec.wide ? 2 : 1), static_cast<std::uint8_t>(be ? 2 : 1), 1};
  bytes.resize(spec.wide ? 64 : 52);
  built.table_offset_field = spec.wide ? 0x28 : 0x20;
  const std::size_t entry_size_field = spec.wide ? 0x3A : 0x2E;
  built.section_count_field = entry_size_field + 2;
  built.names_index_field = entry_size_field + 4;

  const std::size_t names = bytes.size();
  const std::string name_table = std::string(1, '\0') + spec.section + '\0' + ".shstrtab" + '\0';
  bytes.insert(bytes.end(), name_table.begin(), name_table.end());
  Align(bytes, 4);
  const std::size_t notes = built.note_data = bytes.size();
  for (const Note& note : spec.notes) {
    const std::size_t at = bytes.size();
    Put(bytes, at, note.owner.size() + 1, 4, be);
    Put(bytes, at + 4, note.text.size(), 4, be);
    Put(bytes, at + 8, note.type, 4, be);
    bytes.insert(bytes.end(), note.owner.begin(), note.owner.end());
    bytes.push_back(0);
    Align(bytes, 4);
    bytes.insert(bytes.end(), note.text.begin(), note.text.end());
    Align(bytes, 4);
  }
  const std::size_t notes_size = bytes.size() - notes;
  Align(bytes, 8);

  built.table = bytes.size();
  built.entry_size = spec.wide ? 64 : 40;
  const std::size_t offset_at = spec.wide ? 24 : 16;
  const auto entry = [&](std::size_t index, std::uint32_t name, std::uint32_t type, std::size_t offset,
                         std::size_t size) {
    const std::size_t at = built.table + index * built.entry_size;
    bytes.resize(at + built.entry_size);
    Put(bytes, at, name, 4, be);
    Put(bytes, at + 4, type, 4, be);
    Put(bytes, at + offset_at, offset, word, be);
    Put(bytes, at + offset_at + word, size, word, be);
  };
  entry(0, 0, 0, 0, 0);
  entry(1, 1, spec.section_type, notes, notes_size);
  entry(2, static_cast<std::uint32_t>(spec.section.size() + 2), 3, names, name_table.size());

  Put(bytes, built.table_offset_field, built.table, word, be);
  Put(bytes, entry_size_field, built.entry_size, 2, be);
  Put(bytes, built.section_count_field, 3, 2, be);
  Put(bytes, built.names_index_field, 2, 2, be);
  return built;
}

void Set(Built& built, std::size_t at, std::uint64_t value, std::size_t size) {
  Put(built.bytes, at, value, size, built.big_endian);
}
std::size_t Word(const Built& built) { return built.wide ? 8 : 4; }
std::size_t SectionField(const Built& built, std::size_t index, std::size_t field64, std::size_t field32) {
  return built.table + index * built.entry_size + (built.wide ? field64 : field32);
}

struct Case {
  const char* name;
  ElfSpec spec;
  std::function<void(Built&)> damage;
  const char* version;  // null when none is expected
  const char* problem;  // the problem when none is expected
};

TEST(ElfVersionNote, ReadsTheNoteAndRefusesDamagedFiles) {
  const auto none = [](Built&) {};
  ElfSpec narrow_big;
  narrow_big.wide = false;
  narrow_big.big_endian = true;
  ElfSpec padded;
  padded.notes = {Note{"gamification", 1, std::string("4.5.6\0\0", 7)}};
  ElfSpec after_others;
  after_others.notes = {Note{"GNU", 1, "not ours"}, Note{"gamification", 2, "another type"},
                        Note{"gamification", 1, "7.8.9"}};
  ElfSpec other_type;
  other_type.notes = {Note{"gamification", 2, "1.0"}};
  ElfSpec other_owner;
  other_owner.notes = {Note{"gamificatio", 1, "1.0"}};
  ElfSpec other_section;
  other_section.section = ".note.gamification.versions";
  ElfSpec progbits;
  progbits.section_type = 1;
  ElfSpec control;
  control.notes = {Note{"gamification", 1, "1.0\x1B[31m"}};
  ElfSpec empty;
  empty.notes = {Note{"gamification", 1, ""}};
  ElfSpec long_text;
  long_text.notes = {Note{"gamification", 1, std::string(257, '1')}};
  const std::string longest(256, '1');
  ElfSpec longest_text;
  longest_text.notes = {Note{"gamification", 1, longest}};

  const Case cases[] = {
      {"64-bit little-endian", {}, none, "1.2.3 (commit 0123456789ab)", nullptr},
      {"32-bit big-endian", narrow_big, none, "1.2.3 (commit 0123456789ab)", nullptr},
      {"NUL bytes after the text", padded, none, "4.5.6", nullptr},
      {"after notes of other owners and types", after_others, none, "7.8.9", nullptr},
      {"256 bytes of text", longest_text, none, longest.c_str(), nullptr},
      {"our owner, another type", other_type, none, nullptr, "no version note"},
      {"a name our owner begins", other_owner, none, nullptr, "no version note"},
      {"a section whose name ours begins", other_section, none, nullptr, "no version note"},
      {"not a note section", progbits, none, nullptr, "the version section is no note section"},
      {"control bytes in the text", control, none, nullptr, "the version note is no printable text"},
      {"an empty text", empty, none, nullptr, "the version note is empty"},
      {"257 bytes of text", long_text, none, nullptr, "the version note is too long"},
      {"cut inside the header", {}, [](Built& b) { b.bytes.resize(40); }, nullptr, "the ELF header is cut short"},
      {"an unknown class", {}, [](Built& b) { b.bytes[4] = 3; }, nullptr, "an ELF file of an unknown class"},
      {"an unknown byte order", {}, [](Built& b) { b.bytes[5] = 0; }, nullptr, "an ELF file of an unknown byte order"},
      {"no section table",
       {},
       [](Built& b) { Set(b, b.table_offset_field, 0, Word(b)); },
       nullptr,
       "no section table, so no version note"},
      {"the section table past the end",
       {},
       [](Built& b) { Set(b, b.table_offset_field, b.bytes.size() - 8, Word(b)); },
       nullptr,
       "the ELF section table lies outside the file"},
      {"the section table at the top of the address space",
       {},
       [](Built& b) { Set(b, b.table_offset_field, ~std::uint64_t{0} - 7, Word(b)); },
       nullptr,
       "the ELF section table lies outside the file"},
      {"more sections than the file holds",
       {},
       [](Built& b) { Set(b, b.section_count_field, 0xFFFE, 2); },
       nullptr,
       "the ELF section table lies outside the file"},
      {"a section count in section 0 beyond the file",
       {},
       [](Built& b) {
         Set(b, b.section_count_field, 0, 2);
         Set(b, SectionField(b, 0, 32, 20), ~std::uint64_t{0}, Word(b));
       },
       nullptr,
       "the ELF section table lies outside the file"},
      {"a section count kept in section 0",
       {},
       [](Built& b) {
         Set(b, b.section_count_field, 0, 2);
         Set(b, SectionField(b, 0, 32, 20), 3, Word(b));
       },
       "1.2.3 (commit 0123456789ab)",
       nullptr},
      {"the names' index past the sections",
       {},
       [](Built& b) { Set(b, b.names_index_field, 3, 2); },
       nullptr,
       "the ELF section names are missing"},
      {"the names past the end",
       {},
       [](Built& b) { Set(b, SectionField(b, 2, 32, 20), b.bytes.size(), Word(b)); },
       nullptr,
       "the ELF section names lie outside the file"},
      {"a section's name past the names",
       {},
       [](Built& b) { Set(b, SectionField(b, 1, 0, 0), 0xFFFFFFF0, 4); },
       nullptr,
       "no version note"},
      {"the note section past the end",
       {},
       [](Built& b) { Set(b, SectionField(b, 1, 24, 16), ~std::uint64_t{0} - 3, Word(b)); },
       nullptr,
       "the version section lies outside the file"},
      {"a note's name size beyond its section",
       {},
       [](Built& b) { Set(b, b.note_data, 0xFFFFFFFF, 4); },
       nullptr,
       "the version note's name runs past its section"},
      {"a note's text size beyond its section",
       {},
       [](Built& b) { Set(b, b.note_data + 4, 0xFFFFFFFD, 4); },
       nullptr,
       "the version note's text runs past its section"},
      {"a note section too short for a note header",
       {},
       [](Built& b) { Set(b, SectionField(b, 1, 32, 20), 11, Word(b)); },
       nullptr,
       "no version note"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Built built = BuildElf(test.spec);
    test.damage(built);
    const ElfVersionNote note = ReadElfVersionNote(built.bytes);
    EXPECT_TRUE(note.elf);
    if (test.version != nullptr) {
      ASSERT_TRUE(note.version.has_value()) << note.problem;
      EXPECT_EQ(*note.version, test.version);
    } else {
      EXPECT_FALSE(note.version.has_value()) << *note.version;
      EXPECT_EQ(note.problem, test.problem);
    }
  }
}

TEST(ElfVersionNote, TellsOtherFilesFromElfFiles) {
  for (const std::string& text : {std::string(),
                                  std::string("\x7F"
                                              "EL"),
                                  std::string("MZ\x90\x00", 4), std::string("a text file, no library\n")}) {
    const ElfVersionNote note = ReadElfVersionNote({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    EXPECT_FALSE(note.elf) << text;
    EXPECT_FALSE(note.version.has_value());
    EXPECT_EQ(note.problem, "not an ELF file");
  }
}

}  // namespace
}  // namespace vtx::platform::portable
