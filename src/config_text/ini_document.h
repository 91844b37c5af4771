#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config_text/nocase.h"

namespace vtx {

// The largest ini file the reader reads (the range its shared lock covers); a larger one is
// refused with 223 before any of it is read.
inline constexpr std::uint64_t kMaxIniFileSize = 0xFFFFFFFF;

class IniDocument;
template <class Value>
class IniTable;

// A name or value of a document: a view into the document's decoded text, which every section
// shares, or a text of its own once something is assigned to it. Parsing copies no name and no
// value; the shared text is never changed, so copies of a document stay independent values.
// A name or value copied on its own cannot keep that text alive, so the copy holds its own text;
// only the copy of a whole section (which shares the text with its source) keeps viewing it. A
// move takes over the text as it is, viewed or owned: a name or value moved out of a document
// still views the document's text.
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
  template <class Value>
  friend class IniTable;

  std::u16string_view& view() { return *this; }
  [[nodiscard]] std::u16string_view view() const { return *this; }
  // The copy inside a section's copy, which keeps the text alive: a view stays a view of it.
  static IniString Shared(const IniString& other);

  // Heap-held, so that moving the name leaves the view pointing at the same characters.
  std::unique_ptr<std::u16string> own_;
};

std::u16string operator+(const std::u16string& left, const IniString& right);
std::u16string operator+(std::u16string&& left, const IniString& right);

// The names of one level of a document, in the order of nocase::less, in one block, with an
// open-addressed index of the names folded to small letters for the lookups once it holds more
// than a few names. A copy of a table on its own holds its own names and values, as IniString's
// copy does; a move takes over the entries as they are.
template <class Value>
class IniTable {
 public:
  using value_type = std::pair<IniString, Value>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  IniTable() = default;
  IniTable(const IniTable& other);
  IniTable(IniTable&& other) noexcept = default;
  IniTable& operator=(const IniTable& other);
  IniTable& operator=(IniTable&& other) noexcept {
    if (this == &other) return *this;
    // `other` may lie in one of this table's values, which the entries' assignment destroys: the
    // rest of it is taken before.
    std::unique_ptr<Slot[]> slots = std::move(other.slots_);
    const std::uint8_t slot_bits = other.slot_bits_;
    const bool ordered = other.ordered_;
    entries_ = std::move(other.entries_);
    slots_ = std::move(slots);
    slot_bits_ = slot_bits;
    ordered_ = ordered;
    return *this;
  }
  ~IniTable() = default;

  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  [[nodiscard]] const_iterator begin() const { return entries_.begin(); }
  [[nodiscard]] const_iterator end() const { return entries_.end(); }

  iterator find(std::u16string_view name) { return begin() + Find(name, HashFor(name)); }
  // find with the name's HashOf already known.
  [[nodiscard]] const_iterator find(std::u16string_view name, std::uint32_t hash) const {
    return begin() + Find(name, hash);
  }
  [[nodiscard]] const_iterator find(std::u16string_view name) const { return begin() + Find(name, HashFor(name)); }
  // Throws std::out_of_range when the name is missing.
  Value& at(std::u16string_view name);
  [[nodiscard]] const Value& at(std::u16string_view name) const;

  // The entry of `name`, made with an empty value in its place in the order when missing.
  Value& FindOrInsert(std::u16string_view name);
  // The same while a parse fills the table: a missing name goes in its place in a small table,
  // at the end of a larger one, and Order() puts that in order afterwards; `disordered` is set
  // when this name took the table out of order. `name` must outlive the table (the decoded text).
  Value& FindOrAppend(const IniString& name, bool& disordered);
  void Order();
  // Asks the memory for the table's block ahead of its use.
  void Prefetch() const noexcept { __builtin_prefetch(entries_.data()); }

  // A hash of the name folded to small letters, four units a word. Each word is multiplied on
  // its own and only a rotation and an exclusive or join them, so that the words do not wait on
  // each other's multiply: the state file's names are thirty units long.
  static std::uint32_t HashOf(std::u16string_view name) noexcept {
    std::uint64_t hash = 0x9E3779B97F4A7C15u ^ name.size();
    const char16_t* units = name.data();
    std::size_t left = name.size();
    for (; left >= 4; left -= 4, units += 4) hash = Mix(hash, FoldWord(WordAt(units)));
    if (left > 0) hash = Mix(hash, FoldWord(PartWordAt(units, left)));
    hash = (hash ^ (hash >> 29)) * 0xBF58476D1CE4E5B9u;
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
  }

  // Whether the names are equal but for the capitals A-Z.
  static bool SameName(std::u16string_view left, std::u16string_view right) noexcept {
    if (left.size() != right.size()) return false;
    std::size_t i = 0;
    for (; i + 4 <= left.size(); i += 4) {
      const std::uint64_t a = WordAt(left.data() + i);
      const std::uint64_t b = WordAt(right.data() + i);
      if (a != b && FoldWord(a) != FoldWord(b)) return false;
    }
    if (i == left.size()) return true;
    const std::uint64_t a = PartWordAt(left.data() + i, left.size() - i);
    const std::uint64_t b = PartWordAt(right.data() + i, left.size() - i);
    return a == b || FoldWord(a) == FoldWord(b);
  }

 private:
  friend class IniDocument;
  struct Slot {
    std::uint32_t entry_plus_one = 0;  // 0: empty
    std::uint32_t hash = 0;
  };
  struct ShareText {};
  // The copy inside a section's copy: names and values that view the section's text keep
  // viewing it, which the copy shares.
  IniTable(ShareText, const IniTable& other);
  void CopyIndex(const IniTable& other);

  // Four units with the capitals A-Z made small, each unit on its own: a unit is a capital when
  // its low fifteen bits lie in 0x41-0x5A (the additions carry into bit 15 alone) and bit 15 is
  // clear.
  static std::uint64_t FoldWord(std::uint64_t units) noexcept {
    constexpr std::uint64_t kTop = 0x8000800080008000u;
    const std::uint64_t low = units & ~kTop;
    const std::uint64_t from_a = low + 0x7FBF7FBF7FBF7FBFu;   // bit 15 set from 0x41 on
    const std::uint64_t past_z = low + 0x7FA57FA57FA57FA5u;   // bit 15 set from 0x5B on
    const std::uint64_t capitals = from_a & ~past_z & ~units & kTop;
    return units | (capitals >> 10);
  }
  static std::uint64_t WordAt(const char16_t* units) noexcept {
    std::uint64_t word;
    std::memcpy(&word, units, sizeof word);
    return word;
  }
  // The first `count` (1-3) units, the rest zero.
  static std::uint64_t PartWordAt(const char16_t* units, std::size_t count) noexcept {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < count; ++i) word |= static_cast<std::uint64_t>(units[i]) << (16 * i);
    return word;
  }
  static std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) noexcept {
    return ((hash << 23) | (hash >> 41)) ^ (word * 0x9E3779B97F4A7C15u);
  }
  // HashOf, where the table has an index to probe; a small table is scanned without it.
  [[nodiscard]] std::uint32_t HashFor(std::u16string_view name) const noexcept { return slots_ ? HashOf(name) : 0; }
  [[nodiscard]] std::size_t SlotCount() const noexcept { return slots_ ? std::size_t{1} << slot_bits_ : 0; }
  [[nodiscard]] std::size_t Find(std::u16string_view name, std::uint32_t hash) const noexcept;
  void IndexEntry(std::size_t entry, std::uint32_t hash);
  void Reindex(std::size_t slot_count);

  std::vector<value_type> entries_;
  // A power of two of slots (1 << slot_bits_), or none: a pointer and a byte rather than a
  // vector, as every section holds two tables and a large document hundreds of thousands of
  // sections.
  std::unique_ptr<Slot[]> slots_;
  std::uint8_t slot_bits_ = 0;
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

 private:
  struct SectionIndex;
  struct ParsedText;

  void Order();
  void BuildIndex(SectionIndex& index) const;
  static void IndexLevel(SectionIndex& index, const SectionMap& level, std::uint32_t parent_plus_one,
                         std::uint32_t parent_key_size);
  // The section the whole dotted `name` names, through the index; null when the index does not
  // know the name or no longer matches the tree (then the lookup walks the levels).
  template <class Document>
  static Document* Indexed(Document& document, std::u16string_view name);

  // The decoded text the borrowed names and values of this section view, and the index of the
  // parse's sections by their whole dotted names. Each index entry remembers the position and
  // the very name (its place in the decoded text) at every level, and a lookup checks them
  // against the tree as it is, so changes and copies can never make it answer wrong; they only
  // send the lookup the long way. Never changed once built: copies and every section share it.
  // One pointer for both, as every section holds it.
  std::shared_ptr<const ParsedText> text_;
  // Whether lookups here may take the index: this is the parsed document or a copy of it, and
  // no lookup has made a section since (which moves the ones after it).
  bool indexed_ = false;
  // Whether a table here or below waits for Order(), while a parse fills the tree.
  bool order_below_ = false;
};

}  // namespace vtx

namespace vtx {
extern template class IniTable<IniDocument>;
extern template class IniTable<IniString>;
}  // namespace vtx
