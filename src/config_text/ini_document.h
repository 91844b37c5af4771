#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config_text/ini_table.h"

namespace vtx {

// The largest ini file the reader reads (the range its shared lock covers); a larger one is
// refused with 223 before any of it is read.
inline constexpr std::uint64_t kMaxIniFileSize = 0xFFFFFFFF;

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

  IniDocument() = default;
  // A copy shares the source's decoded text, and so may outlive it. Assigning a section from
  // another document's keeps that one's text alive; assigning from a section of its own tree
  // reads it whole before the tree it lies in goes.
  IniDocument(const IniDocument& other);
  IniDocument(IniDocument&& other) noexcept = default;
  IniDocument& operator=(const IniDocument& other);
  IniDocument& operator=(IniDocument&& other) noexcept {
    if (this == &other) return *this;
    // `other` may lie in this document's tree, which the sections' assignment destroys: the rest
    // of it is taken before. Its text comes along, which its names and values view.
    ValueMap taken_values(std::move(other.values));
    std::shared_ptr<const ParsedText> taken_text = std::move(other.text_);
    const bool indexed = other.indexed_;
    const bool order_below = other.order_below_;
    sections = std::move(other.sections);
    values = std::move(taken_values);
    text_ = std::move(taken_text);
    indexed_ = indexed;
    order_below_ = order_below;
    return *this;
  }
  ~IniDocument();

  SectionMap sections;
  ValueMap values;

  // Reads and parses the file under a shared lock of its first 4 GiB (waiting while another
  // handle holds an exclusive lock there) and sets the thread's last-error code: 0, or the
  // system's code for a file that cannot be opened, locked or read (2 missing, 3 its folder
  // missing), 223 for a file of 4 GiB or more, 8 when memory runs out. On failure the content is
  // left as it was. With a LockWaitObserver installed (lock_wait.h) the lock is tried without
  // waiting first, and a conflict is told to the observer before the wait; what it throws leaves
  // here, the file closed and the content as it was.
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

  // The last line of the parsed text when no line feed ends it, the one line the parse does not
  // read: its length in bytes of the file (0 when a line feed or nothing ends the text), and its
  // text cut to at most `most_bytes` of those bytes, before a character the cut would go through.
  // A byte the decoding replaced counts as the replacement's UTF-8 bytes. Every section and copy
  // of a parsed document answers for that parse; a document never parsed answers 0.
  struct DroppedLine {
    std::uint64_t bytes = 0;
    std::u16string_view text;
  };
  [[nodiscard]] DroppedLine DroppedLastLine(std::size_t most_bytes) const;

 private:
  struct SectionIndex;
  struct ParsedText;
  class Parser;

  void Order();
  // Destroys the sections of a large table in about the order of their blocks' addresses; false
  // when it could not (no memory for the order), and they go in the table's order.
  bool ReleaseSectionsInAddressOrder() noexcept;
  // The index of the parse's `section_count` sections.
  void BuildIndex(SectionIndex& index, std::size_t section_count) const;
  // Adds the sections of `level` and below, `path` leading to it.
  template <class Path>
  static void IndexLevel(SectionIndex& index, const SectionMap& level, Path& path, std::uint32_t parent_key_size);
  // The section the whole dotted `name` names, through the index; null when the index does not
  // know the name or no longer matches the tree (then the lookup walks the levels).
  template <class Document>
  static Document* Indexed(Document& document, std::u16string_view name);
  // The section of `table` named `piece` that the index knew at `position` (and now at another
  // place, or as another name, when it was replaced), or null.
  template <class Table>
  static auto* Moved(Table& table, std::u16string_view piece, const char16_t* parsed_name, std::size_t position);

  // The decoded text the borrowed names and values of this section view, and the index of the
  // parse's sections by their whole dotted names. Each index entry remembers the position and
  // the very name (its place in the decoded text) at every level, and a lookup checks them
  // against the tree as it is, so changes and copies can never make it answer wrong; they only
  // send the lookup the long way. Never changed once built: copies and every section share it.
  // One pointer for both, as every section holds it.
  std::shared_ptr<const ParsedText> text_;
  // Whether lookups here may take the index: this is the parsed document or a copy of it.
  bool indexed_ = false;
  // Whether a table here or below waits for Order(), while a parse fills the tree.
  bool order_below_ = false;
};

extern template class IniTable<IniDocument>;

}  // namespace vtx
