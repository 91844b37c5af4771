#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config_text/nocase.h"

namespace vtx {

// One section of an ini file read into memory; the document itself is the unnamed top-level
// section. Section and key names compare without regard to ASCII letter case, and a name keeps
// the spelling in which it was first stored. Every lookup has a default. A document is a plain
// value that belongs to one thread; nothing is ever written back to a file.
class IniDocument {
 public:
  using SectionMap = std::map<std::u16string, IniDocument, nocase::less>;
  using ValueMap = std::map<std::u16string, std::u16string, nocase::less>;

  // How deep names nest: the piece of a name at this depth keeps the rest of the name, dots and
  // all. The tree is copied and destroyed recursively, and neither a hostile header nor a lookup
  // by a name taken from a file may exhaust the stack.
  static constexpr std::size_t kMaxSectionDepth = 64;

  SectionMap sections;
  ValueMap values;

  // Reads and parses the file under a shared lock of its first 4 GiB (waiting while another
  // handle holds an exclusive lock there) and sets the thread's last-error code: 0, or the
  // system's code for a file that cannot be opened, locked or read (2 missing, 3 its folder
  // missing), 223 for a file of 4 GiB or more, 8 when memory runs out. On failure the content is
  // left as it was.
  bool Load(const std::u16string& path);

  // Replaces the content with what the text of `bytes` says (DecodeIniText decodes it). Lines end
  // at line feeds, one carriage return before it dropped; a last line without a line feed is
  // not read. Empty lines and lines starting with ";" or "#" are skipped; "[name]" opens a
  // section (dots nest: "[a.b]" is b inside a); "key=value" stores into the open section,
  // splitting at the first "=" and replacing an earlier equal key's value; other lines, and key
  // lines before the first header, are ignored. Nothing is trimmed.
  void Parse(std::span<const std::uint8_t> bytes);

  // The section below this one named by `name`, created empty when missing. Dots in the name
  // address nested sections (down to kMaxSectionDepth); an empty name, or an empty piece between
  // dots, names a section called by the empty text.
  IniDocument& Section(std::u16string_view name);
  // The same lookup on a document that must not grow: a missing section answers an empty one
  // that belongs to no document, and nothing is added here.
  [[nodiscard]] const IniDocument& Section(std::u16string_view name) const;

  [[nodiscard]] std::u16string GetString(std::u16string_view key, std::u16string_view fallback) const;
  // GetString without the copy: the stored value, or `fallback`, valid while the document and
  // `fallback` are.
  [[nodiscard]] std::u16string_view GetStringView(std::u16string_view key, std::u16string_view fallback) const;
  // The value as StrictInt32 converts it; `fallback` when the key is absent or does not convert.
  [[nodiscard]] std::int32_t GetInt(std::u16string_view key, std::int32_t fallback) const;
  // The value as StrictInt64 converts it; 0 when the key is absent or does not convert.
  [[nodiscard]] std::int64_t GetInt64(std::u16string_view key) const;

  // The names of the direct child sections and of this section's keys, in map order.
  [[nodiscard]] std::vector<std::u16string> SectionNames() const;
  [[nodiscard]] std::vector<std::u16string> KeyNames() const;

 private:
  IniDocument& Child(std::u16string_view name);
  [[nodiscard]] const IniDocument* FindChild(std::u16string_view name) const;
};

}  // namespace vtx
