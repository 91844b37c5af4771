#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config_text/nocase.h"

namespace vtx {

// A name or value of a document: a view into the document's decoded text, which every section
// shares, or a text of its own once something is assigned to it. Parsing copies no name and no
// value; the shared text is never changed, so copies of a document stay independent values.
class IniString : public std::u16string_view {
 public:
  IniString() = default;
  // Takes `text` to hold its own copy of.
  IniString(std::u16string text) { *this = std::move(text); }  // NOLINT(google-explicit-constructor)
  IniString(const IniString& other) : std::u16string_view() { *this = other; }
  IniString(IniString&& other) noexcept = default;
  IniString& operator=(const IniString& other);
  IniString& operator=(IniString&& other) noexcept = default;
  IniString& operator=(std::u16string text);

  // A view of text that outlives this name (the document's decoded text).
  static IniString Borrowed(std::u16string_view text) {
    IniString borrowed;
    borrowed.view() = text;
    return borrowed;
  }

  [[nodiscard]] std::u16string str() const { return std::u16string(view()); }

 private:
  std::u16string_view& view() { return *this; }
  [[nodiscard]] std::u16string_view view() const { return *this; }

  // Heap-held, so that moving the name leaves the view pointing at the same characters.
  std::unique_ptr<std::u16string> own_;
};

std::u16string operator+(const std::u16string& left, const IniString& right);
std::u16string operator+(std::u16string&& left, const IniString& right);

// The names of one level of a document, in the order of nocase::less, in one block, with an
// open-addressed index of the names folded to small letters for the lookups.
template <class Value>
class IniTable {
 public:
  using value_type = std::pair<IniString, Value>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  [[nodiscard]] const_iterator begin() const { return entries_.begin(); }
  [[nodiscard]] const_iterator end() const { return entries_.end(); }

  iterator find(std::u16string_view name) { return begin() + Find(name, HashOf(name)); }
  // find with the name's HashOf already known.
  [[nodiscard]] const_iterator find(std::u16string_view name, std::uint32_t hash) const {
    return begin() + Find(name, hash);
  }
  [[nodiscard]] const_iterator find(std::u16string_view name) const { return begin() + Find(name, HashOf(name)); }
  // Throws std::out_of_range when the name is missing.
  Value& at(std::u16string_view name);
  [[nodiscard]] const Value& at(std::u16string_view name) const;

  // The entry of `name`, made with an empty value in its place in the order when missing.
  Value& FindOrInsert(std::u16string_view name);
  // The same while a parse fills the table: a missing name goes at the end, and Order() puts the
  // table in order afterwards. `name` must outlive the table (the decoded text); `hash` is HashOf.
  Value& FindOrAppend(const IniString& name, std::uint32_t hash);
  void Order();

  // A hash of the name folded to small letters.
  static std::uint32_t HashOf(std::u16string_view name) noexcept { return Finish(HashStep(kHashStart, name)); }
  // HashOf in steps: Finish(HashStep(HashStep(kHashStart, a), b)) is HashOf of a followed by b.
  static constexpr std::uint32_t kHashStart = 0x811C9DC5;
  static std::uint32_t HashStep(std::uint32_t hash, std::u16string_view name) noexcept {
    for (const char16_t unit : name) hash = HashUnit(hash, unit);
    return hash;
  }
  static std::uint32_t HashUnit(std::uint32_t hash, char16_t unit) noexcept {
    const char16_t folded = static_cast<unsigned>(unit - u'A') < 26u ? static_cast<char16_t>(unit | 0x20) : unit;
    return (hash ^ folded) * 0x01000193;
  }
  static std::uint32_t Finish(std::uint32_t hash) noexcept { return hash ^ (hash >> 15); }

 private:
  struct Slot {
    std::uint32_t entry_plus_one = 0;  // 0: empty
    std::uint32_t hash = 0;
  };
  [[nodiscard]] std::size_t Find(std::u16string_view name, std::uint32_t hash) const noexcept;
  void IndexEntry(std::size_t entry, std::uint32_t hash);
  void Reindex(std::size_t slot_count);

  std::vector<value_type> entries_;
  std::vector<Slot> slots_;
  bool ordered_ = true;
};

// One section of an ini file read into memory; the document itself is the unnamed top-level
// section. Section and key names compare without regard to ASCII letter case, and a name keeps
// the spelling in which it was first stored. Every lookup has a default. A document is a plain
// value that belongs to one thread; nothing is ever written back to a file.
class IniDocument {
 public:
  using SectionMap = IniTable<IniDocument>;
  using ValueMap = IniTable<IniString>;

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
  void Order();

  // The decoded text the borrowed names and values of this section view.
  std::shared_ptr<const std::u16string> text_;
};

}  // namespace vtx

namespace vtx {
extern template class IniTable<IniDocument>;
extern template class IniTable<IniString>;
}  // namespace vtx
