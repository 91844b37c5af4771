#pragma once

// The table of one level of an ini document, and the names and values it holds.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vtx {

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
  // Holds its own copy of `text`.
  IniString(const std::u16string& text) { *this = text; }  // NOLINT(google-explicit-constructor)
  IniString(const IniString& other) : std::u16string_view() { *this = other; }
  IniString(IniString&& other) noexcept = default;
  IniString& operator=(const IniString& other);
  IniString& operator=(IniString&& other) noexcept = default;
  IniString& operator=(const std::u16string& text);

  // A name or value holding its own copy of `text`.
  static IniString Copied(std::u16string_view text) {
    IniString copied;
    copied.Assign(text);
    return copied;
  }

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

  // Takes a copy of `text` (this name's own text may not be its source).
  IniString& Assign(std::u16string_view text);

  // Heap-held, so that moving the name leaves the view pointing at the same characters; one
  // block of units, as the creating lookup makes a name for every section it makes.
  std::unique_ptr<char16_t[]> own_;
};

std::u16string operator+(const std::u16string& left, const IniString& right);
std::u16string operator+(std::u16string&& left, const IniString& right);

// The names of one level of a document, in the order of nocase::less, in one block, with an
// open-addressed index of the names folded to small letters for the lookups once it holds more
// than a few names; a table of tens of thousands of names in order goes without it and is searched
// by halves. A copy of a table on its own holds its own names and values, as IniString's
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

  iterator find(std::u16string_view name) { return begin() + Offset(Find(name, HashFor(name))); }
  // find with the name's HashOf already known.
  [[nodiscard]] const_iterator find(std::u16string_view name, std::uint32_t hash) const {
    return begin() + Offset(Find(name, hash));
  }
  [[nodiscard]] const_iterator find(std::u16string_view name) const {
    return begin() + Offset(Find(name, HashFor(name)));
  }
  // Throws std::out_of_range when the name is missing.
  Value& at(std::u16string_view name);
  [[nodiscard]] const Value& at(std::u16string_view name) const;

  // The entry of `name`, made with an empty value in its place in the order when missing.
  Value& FindOrInsert(std::u16string_view name);
  // The same while a parse fills the table: a missing name goes in its place in a small table,
  // at the end of a larger one, and Order() puts that in order afterwards; `unfinished` is set
  // when the table waits for Order(): this name took it out of order, or (a table of values)
  // took it past the size that is scanned. A table of values past that size looks no name up
  // while the parse fills it: a name spelt as the last one takes its entry, any other is
  // appended, and Order() keeps one entry of equal names, the first spelling with the last
  // value, then indexes the table once. `name` must outlive the table (the decoded text).
  Value& FindOrAppend(const IniString& name, bool& unfinished);
  void Order();
  // Asks the memory for the table's block ahead of its use.
  void Prefetch() const noexcept { __builtin_prefetch(entries_.data()); }

  // A hash of the name with bit 5 of every unit set, a word of units at a time: names equal but
  // for the capitals A-Z hash alike (a capital and its small letter differ in that bit alone), and
  // the few other units it joins ("@" and "`", say) only cost a comparison more. Each word is
  // multiplied on its own and only a rotation and an exclusive or join them, in two lanes that
  // take every other word, so that neither the words' multiplies nor the joins wait on each
  // other: the names a lookup hashes are dotted section names of some fifty to a hundred units.
  static std::uint32_t HashOf(std::u16string_view name) noexcept {
    Word even = kHashSeed ^ static_cast<Word>(name.size());
    Word odd = kHashSecondSeed;
    const char16_t* units = name.data();
    std::size_t left = name.size();
    for (; left >= 2 * kUnitsPerWord; left -= 2 * kUnitsPerWord, units += 2 * kUnitsPerWord) {
      even = Mix(even, WordAt(units) | kSmallBits);
      odd = Mix(odd, WordAt(units + kUnitsPerWord) | kSmallBits);
    }
    if (left >= kUnitsPerWord) {
      even = Mix(even, WordAt(units) | kSmallBits);
      left -= kUnitsPerWord;
      units += kUnitsPerWord;
    }
    if (left > 0) odd = Mix(odd, PartWordAt(units, left) | kSmallBits);
    return Finish(static_cast<Word>(even ^ static_cast<Word>(std::rotl(odd, kHashRotation) * kHashFactor)));
  }

  // The order of nocase::less, a word of units at a time: negative when `left` comes first, 0 for the
  // same name.
  static int Compare(std::u16string_view left, std::u16string_view right) noexcept {
    const std::size_t common = left.size() < right.size() ? left.size() : right.size();
    std::size_t i = 0;
    for (; i + kUnitsPerWord <= common; i += kUnitsPerWord) {
      const Word a = WordAt(left.data() + i);
      const Word b = WordAt(right.data() + i);
      if (a == b) continue;
      if (const Word fa = FoldWord(a), fb = FoldWord(b); fa != fb) return FirstUnitBelow(fa, fb) ? -1 : 1;
    }
    if (i < common) {
      const Word fa = FoldWord(PartWordAt(left.data() + i, common - i));
      const Word fb = FoldWord(PartWordAt(right.data() + i, common - i));
      if (fa != fb) return FirstUnitBelow(fa, fb) ? -1 : 1;
    }
    return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
  }
  // Whether `left` comes before `right` in that order.
  static bool Before(std::u16string_view left, std::u16string_view right) noexcept { return Compare(left, right) < 0; }

  // Whether the names are equal but for the capitals A-Z. The last word first: names of one table
  // often share a long start (a family's products, numbered keys) and differ near their end.
  static bool SameName(std::u16string_view left, std::u16string_view right) noexcept {
    const std::size_t size = left.size();
    if (size != right.size()) return false;
    if (size < kUnitsPerWord) {
      if (size == 0) return true;
      const Word a = PartWordAt(left.data(), size);
      const Word b = PartWordAt(right.data(), size);
      return a == b || FoldWord(a) == FoldWord(b);
    }
    if (!SameWord(WordAt(left.data() + size - kUnitsPerWord), WordAt(right.data() + size - kUnitsPerWord)))
      return false;
    // The whole words before the last; the last word, read above, covers the units past them.
    for (std::size_t i = 0; i + kUnitsPerWord < size; i += kUnitsPerWord)
      if (!SameWord(WordAt(left.data() + i), WordAt(right.data() + i))) return false;
    return true;
  }

 private:
  friend class IniDocument;
  struct Slot {
    std::uint32_t entry_plus_one = 0;  // kEmptySlot: empty
    std::uint32_t hash = 0;
  };
  // The slot indexes, this table's and the document's index of whole section names alike.
  static constexpr std::uint32_t kEmptySlot = 0;
  // Slots per entry at least: half full at most, so that a probe ends soon.
  static constexpr std::size_t kSlotsPerEntry = 2;
  static constexpr std::size_t kFewestSlots = 8;
  // A power of two of at least kSlotsPerEntry slots per entry, growing from `slots`.
  static std::size_t SlotsFor(std::size_t entries, std::size_t slots) noexcept {
    while (entries * kSlotsPerEntry > slots) slots = slots * 2 < kFewestSlots ? kFewestSlots : slots * 2;
    return slots;
  }
  struct ShareText {};
  // The copy inside a section's copy: names and values that view the section's text keep
  // viewing it, which the copy shares.
  IniTable(ShareText, const IniTable& other);
  void CopyIndex(const IniTable& other);
  // Order() of a table out of order in many places; equal names keep the order they came in.
  void SortByKeys();
  // Order() of a table of values in order: of equal names, which stand together, one entry.
  void KeepOneOfEqualNames();

  // The machine's word: four units in a 64-bit build, two in a 32-bit one, where a 64-bit word
  // would take two registers and every operation on it two instructions (a multiply three).
  using Word = std::conditional_t<(sizeof(void*) >= sizeof(std::uint64_t)), std::uint64_t, std::uint32_t>;
  static constexpr std::size_t kUnitsPerWord = sizeof(Word) / sizeof(char16_t);
  // `unit` in every unit of a word.
  static constexpr Word EveryUnit(std::uint16_t unit) noexcept { return static_cast<Word>(~Word{0} / 0xFFFF * unit); }
  static constexpr Word kSmallBits = EveryUnit(0x0020);
  // Odd constants from the golden ratio, and the word's share of the rotation.
  static constexpr Word kHashSeed =
      sizeof(Word) == 8 ? static_cast<Word>(0x9E3779B97F4A7C15u) : static_cast<Word>(0x9E3779B9u);
  static constexpr Word kHashFactor = kHashSeed;
  // The second lane's start, another odd constant (from the square root of two).
  static constexpr Word kHashSecondSeed =
      sizeof(Word) == 8 ? static_cast<Word>(0x6A09E667F3BCC909u) : static_cast<Word>(0x6A09E667u);
  static constexpr int kHashRotation = sizeof(Word) == 8 ? 23 : 13;

  // A word of units with the capitals A-Z made small, each unit on its own: a unit is a capital
  // when its low fifteen bits lie in 0x41-0x5A (the additions carry into bit 15 alone) and bit 15
  // is clear.
  static Word FoldWord(Word units) noexcept {
    constexpr Word kTop = EveryUnit(0x8000);
    const Word low = units & ~kTop;
    const Word from_a = low + EveryUnit(0x7FBF);  // bit 15 set from 0x41 on
    const Word past_z = low + EveryUnit(0x7FA5);  // bit 15 set from 0x5B on
    const Word capitals = from_a & ~past_z & ~units & kTop;
    return units | (capitals >> 10);
  }
  static bool SameWord(Word a, Word b) noexcept { return a == b || FoldWord(a) == FoldWord(b); }
  // Of two different words of folded units, whether the first unit that differs is smaller in `a`.
  static bool FirstUnitBelow(Word a, Word b) noexcept {
    const int shift = (std::countr_zero(a ^ b) / 16) * 16;
    return ((a >> shift) & 0xFFFF) < ((b >> shift) & 0xFFFF);
  }
  static Word WordAt(const char16_t* units) noexcept {
    Word word;
    std::memcpy(&word, units, sizeof word);
    return word;
  }
  // The first `count` units (fewer than a word's), the rest zero.
  static Word PartWordAt(const char16_t* units, std::size_t count) noexcept {
    Word word = 0;
    for (std::size_t i = 0; i < count; ++i) word |= static_cast<Word>(static_cast<Word>(units[i]) << (16 * i));
    return word;
  }
  static Word Mix(Word hash, Word word) noexcept {
    return static_cast<Word>(std::rotl(hash, kHashRotation) ^ static_cast<Word>(word * kHashFactor));
  }
  // The word's bits spread over the low 32 (the finalisers of SplitMix64 and MurmurHash3).
  static std::uint32_t Finish(std::uint64_t hash) noexcept {
    hash = (hash ^ (hash >> 29)) * 0xBF58476D1CE4E5B9u;
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
  }
  static std::uint32_t Finish(std::uint32_t hash) noexcept {
    hash = (hash ^ (hash >> 16)) * 0x85EBCA6Bu;
    return hash ^ (hash >> 13);
  }
  static std::ptrdiff_t Offset(std::size_t entry) noexcept { return static_cast<std::ptrdiff_t>(entry); }
  // HashOf, where the table has an index to probe; a small table is scanned without it.
  [[nodiscard]] std::uint32_t HashFor(std::u16string_view name) const noexcept { return slots_ ? HashOf(name) : 0; }
  [[nodiscard]] std::size_t SlotCount() const noexcept { return slots_ ? std::size_t{1} << slot_bits_ : 0; }
  [[nodiscard]] std::size_t Find(std::u16string_view name, std::uint32_t hash) const noexcept;
  // Whether the table goes without an index though it holds more than a few names: a large
  // table in order, which Find searches by halves.
  [[nodiscard]] bool SearchedByHalves() const noexcept;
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

extern template class IniTable<IniString>;

}  // namespace vtx
