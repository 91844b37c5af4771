// The table of one level of a document: its entries in order, its index of folded names, and
// the names and values it holds.

#include "config_text/ini_table.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "config_text/ini_document.h"
#include "platform/portable/ascii_case.h"

namespace vtx {
namespace {

// Tables of at most this many names go without an index: a scan of a few names costs no more
// than a probe, and most sections hold only a few keys and children, so that a large document
// saves a block (its allocation, its cache lines, its release) per table.
constexpr std::size_t kUnindexedEntries = 8;
// A table of more than this many names, once in order, is searched by halves rather than
// indexed: the index of such a table is a block of a few MiB whose slots the indexing writes all
// over, a cost per name that a file of that size pays for a handful of lookups (the lists of
// parts are read whole, not looked up; a lookup in a table of hundreds of thousands of sections
// takes some twenty comparisons). A table of sections the parse fills out of order keeps its
// index until the parse is done: the parse looks every header's names up in it.
constexpr std::size_t kMostIndexedNames = 16384;
// A table out of order in at most this many places is put in order by merging its ordered runs.
constexpr std::size_t kMostMergedRuns = 8;
// A table's first block while a parse fills it. Three rather than two, though most sections
// hold two keys: the heap keeps blocks as small as two keys' aside when they are freed and joins
// them up later in a pass of their own, long after they left the cache, which cost a large
// document's release more than the unused third entry costs its parse.
constexpr std::size_t kFirstCapacity = 3;

// A table of at least this many names doubles its block when full rather than growing it by
// half: a block that large comes as pages of its own, which only the entries written touch, so
// that the room left over costs nothing, while every growth moves the whole table into pages
// touched for the first time.
constexpr std::size_t kDoubledEntries = 4096;

// The entries a full table of `size` grows to while a parse fills it.
constexpr std::size_t GrownCapacity(std::size_t size) noexcept {
  return size >= kDoubledEntries ? 2 * size : size + (size + 1) / 2;
}

}  // namespace

IniString& IniString::operator=(const IniString& other) {
  if (this == &other) return *this;
  return Assign(other.view());
}

IniString& IniString::Assign(std::u16string_view text) {
  if (text.empty()) {
    own_.reset();
    view() = std::u16string_view();
    return *this;
  }
  // A text of its own of the same length takes the copy in its block.
  if (!own_ || size() != text.size()) {
    std::unique_ptr<char16_t[]> units = std::make_unique_for_overwrite<char16_t[]>(text.size());
    std::copy(text.begin(), text.end(), units.get());
    own_ = std::move(units);
  } else {
    std::copy(text.begin(), text.end(), own_.get());
  }
  view() = std::u16string_view(own_.get(), text.size());
  return *this;
}

IniString IniString::Shared(const IniString& other) {
  if (other.own_) return other;
  return Borrowed(other.view());
}

IniString& IniString::operator=(const std::u16string& text) { return Assign(text); }

std::u16string operator+(const std::u16string& left, const IniString& right) {
  std::u16string joined;
  joined.reserve(left.size() + right.size());
  joined.append(left).append(right);
  return joined;
}

std::u16string operator+(std::u16string&& left, const IniString& right) { return std::move(left.append(right)); }

template <class Value>
IniTable<Value>::IniTable(const IniTable& other)
    : entries_(other.entries_), slot_bits_(other.slot_bits_), ordered_(other.ordered_) {
  CopyIndex(other);
}

template <class Value>
IniTable<Value>::IniTable(ShareText, const IniTable& other) : slot_bits_(other.slot_bits_), ordered_(other.ordered_) {
  entries_.reserve(other.entries_.size());
  for (const value_type& entry : other.entries_) {
    if constexpr (std::is_same_v<Value, IniString>)
      entries_.emplace_back(IniString::Shared(entry.first), IniString::Shared(entry.second));
    else
      entries_.emplace_back(IniString::Shared(entry.first), entry.second);  // a section's copy shares its text itself
  }
  CopyIndex(other);
}

template <class Value>
void IniTable<Value>::CopyIndex(const IniTable& other) {
  if (!other.slots_) return;
  slots_ = std::make_unique_for_overwrite<Slot[]>(other.SlotCount());
  std::copy_n(other.slots_.get(), other.SlotCount(), slots_.get());
}

template <class Value>
IniTable<Value>& IniTable<Value>::operator=(const IniTable& other) {
  if (this != &other) *this = IniTable(other);
  return *this;
}

template <class Value>
std::size_t IniTable<Value>::Find(std::u16string_view name, std::uint32_t hash) const noexcept {
  if (!slots_ && entries_.size() <= kUnindexedEntries) {
    for (std::size_t entry = 0; entry < entries_.size(); ++entry)
      if (entries_[entry].first.size() == name.size() && SameName(entries_[entry].first, name)) return entry;
    return entries_.size();
  }
  if (!slots_) {
    // A large table in order (SearchedByHalves).
    std::size_t low = 0;
    std::size_t high = entries_.size();
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      const int order = Compare(entries_[middle].first, name);
      if (order == 0) return middle;
      if (order < 0)
        low = middle + 1;
      else
        high = middle;
    }
    return entries_.size();
  }
  const std::size_t mask = SlotCount() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& at = slots_[slot];
    if (at.entry_plus_one == kEmptySlot) return entries_.size();
    if (at.hash == hash && SameName(entries_[at.entry_plus_one - 1].first, name)) return at.entry_plus_one - 1;
  }
}

template <class Value>
void IniTable<Value>::IndexEntry(std::size_t entry, std::uint32_t hash) {
  const std::size_t mask = SlotCount() - 1;
  std::size_t slot = hash & mask;
  while (slots_[slot].entry_plus_one != kEmptySlot) slot = (slot + 1) & mask;
  slots_[slot] = Slot{static_cast<std::uint32_t>(entry + 1), hash};
}

template <class Value>
bool IniTable<Value>::SearchedByHalves() const noexcept {
  return ordered_ && entries_.size() > kMostIndexedNames;
}

template <class Value>
void IniTable<Value>::Reindex(std::size_t slot_count) {
  if (entries_.size() <= kUnindexedEntries || SearchedByHalves()) {
    slots_.reset();
    slot_bits_ = 0;
    return;
  }
  slot_count = SlotsFor(entries_.size(), slot_count);
  // Zero-filled: every slot empty.
  slots_ = std::make_unique<Slot[]>(slot_count);
  slot_bits_ = static_cast<std::uint8_t>(std::countr_zero(slot_count));
  for (std::size_t entry = 0; entry < entries_.size(); ++entry) IndexEntry(entry, HashOf(entries_[entry].first));
}

template <class Value>
Value& IniTable<Value>::at(std::u16string_view name) {
  const auto found = find(name);
  if (found == end()) throw std::out_of_range("IniTable::at");
  return found->second;
}

template <class Value>
const Value& IniTable<Value>::at(std::u16string_view name) const {
  const auto found = find(name);
  if (found == end()) throw std::out_of_range("IniTable::at");
  return found->second;
}

template <class Value>
Value& IniTable<Value>::FindOrAppend(const IniString& name, bool& unfinished) {
  if constexpr (std::is_same_v<Value, IniString>) {
    if (entries_.size() >= kUnindexedEntries) {
      // Looked up, a large table's names would miss the cache in its index once per line.
      if (SameName(entries_.back().first, name)) return entries_.back().second;
      if (entries_.size() == entries_.capacity()) entries_.reserve(GrownCapacity(entries_.size()));
      if (ordered_ && Before(name, entries_.back().first)) ordered_ = false;
      if (!ordered_ || entries_.size() == kUnindexedEntries) unfinished = true;
      entries_.emplace_back(IniString::Borrowed(name), Value());
      return entries_.back().second;
    }
  }
  if (!slots_ && entries_.size() > kUnindexedEntries && Before(entries_.back().first, name)) {
    // A large table filled in order, searched by halves: a name after its last one is new, and
    // goes at the end.
    if (entries_.size() == entries_.capacity()) entries_.reserve(GrownCapacity(entries_.size()));
    entries_.emplace_back(IniString::Borrowed(name), Value());
    return entries_.back().second;
  }
  const std::uint32_t hash = HashFor(name);
  if (const std::size_t found = Find(name, hash); found != entries_.size()) return entries_[found].second;
  // Most sections hold a few keys and children, two or three or four: grown by halves,
  // their blocks fit them about exactly, where doubling would leave a quarter of a large
  // document's tree unused, and every unused entry is memory the parse and the release pass by.
  if (entries_.size() == entries_.capacity())
    entries_.reserve(entries_.empty() ? kFirstCapacity : GrownCapacity(entries_.size()));
  if (ordered_ && !entries_.empty() && !Before(entries_.back().first, name)) {
    if (entries_.size() < kUnindexedEntries) {
      // A small table takes the name in its place at once: the shift costs a few moves now,
      // while the table is in the cache, where ordering it after the parse would visit it again.
      auto place = entries_.end() - 1;
      while (place != entries_.begin() && Before(name, (place - 1)->first)) --place;
      return entries_.emplace(place, IniString::Borrowed(name), Value())->second;
    }
    ordered_ = false;
    unfinished = true;
  }
  entries_.emplace_back(IniString::Borrowed(name), Value());
  if (entries_.size() <= kUnindexedEntries) return entries_.back().second;
  if (entries_.size() * kSlotsPerEntry > SlotCount())
    Reindex(SlotsFor(entries_.size(), SlotCount()));
  else
    IndexEntry(entries_.size() - 1, hash);
  return entries_.back().second;
}

template <class Value>
void IniTable<Value>::Order() {
  // A table of values the parse filled past the scanned size has no index yet.
  if (ordered_ && (slots_ || entries_.size() <= kUnindexedEntries)) return;
  if (ordered_) {
    KeepOneOfEqualNames();
    Reindex(SlotCount());
    return;
  }
  const auto before = [](const value_type& left, const value_type& right) { return Before(left.first, right.first); };
  // A table out of order is often a few ordered runs: names numbered in order after a few
  // others, or a second block of names. Merging the runs moves each entry a few times; many runs
  // take the sort by keys.
  std::vector<std::size_t> run_ends;
  for (std::size_t i = 1; i < entries_.size(); ++i)
    if (before(entries_[i], entries_[i - 1])) {
      run_ends.push_back(i);
      if (run_ends.size() > kMostMergedRuns) break;
    }
  if (run_ends.size() > kMostMergedRuns) {
    SortByKeys();
  } else {
    run_ends.push_back(entries_.size());
    for (std::size_t run = 0; run + 1 < run_ends.size(); ++run)
      std::inplace_merge(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(run_ends[run]),
                         entries_.begin() + static_cast<std::ptrdiff_t>(run_ends[run + 1]), before);
  }
  ordered_ = true;
  KeepOneOfEqualNames();
  Reindex(SlotCount());
}

template <class Value>
void IniTable<Value>::KeepOneOfEqualNames() {
  if constexpr (std::is_same_v<Value, IniString>) {
    // Equal names stand together in the order they came in: the first keeps its spelling and
    // takes the value of the last.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (kept > 0 && SameName(entries_[kept - 1].first, entries_[i].first)) {
        entries_[kept - 1].second = std::move(entries_[i].second);
        continue;
      }
      if (kept != i) entries_[kept] = std::move(entries_[i]);
      ++kept;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
  }
}

namespace {

using platform::portable::FoldAscii;

constexpr std::size_t kOrderWordUnits = 4;
// The words of a name's key in the sort by keys: names of two or three syllables and a number
// often tie on their first eight units, and then the names are read again from all over the text;
// twelve units set nearly all of them apart.
constexpr std::size_t kKeyWords = 3;

// Four folded units of `name` from `at` on, the first the most significant, missing ones 0: two
// names' words compare as integers as their units do.
std::uint64_t OrderWord(std::u16string_view name, std::size_t at) noexcept {
  std::uint64_t word = 0;
  for (std::size_t i = at; i < at + kOrderWordUnits; ++i)
    word = (word << 16) | (i < name.size() ? FoldAscii(name[i]) : 0u);
  return word;
}

}  // namespace

template <class Value>
void IniTable<Value>::SortByKeys() {
  // The units every name begins with are passed over: the next twelve of each name, folded, in three
  // integers beside its place, decide most comparisons without reading the names again; a sort of
  // the entries themselves would compare names unit by unit from their first and move entries of
  // three words each. Equal keys fall back to the names.
  std::size_t common = entries_.front().first.size();
  const std::u16string_view first = entries_.front().first;
  for (const value_type& entry : entries_) {
    const std::u16string_view name = entry.first;
    std::size_t same = 0;
    while (same < common && same < name.size() && FoldAscii(name[same]) == FoldAscii(first[same])) ++same;
    common = same;
  }
  struct Key {
    std::uint64_t words[kKeyWords];
    std::uint32_t entry;
  };
  std::vector<Key> keys;
  keys.reserve(entries_.size());
  for (std::size_t entry = 0; entry < entries_.size(); ++entry) {
    const std::u16string_view name = entries_[entry].first;
    Key& key = keys.emplace_back();
    for (std::size_t word = 0; word < kKeyWords; ++word)
      key.words[word] = OrderWord(name, common + word * kOrderWordUnits);
    key.entry = static_cast<std::uint32_t>(entry);
  }
  std::sort(keys.begin(), keys.end(), [this](const Key& left, const Key& right) {
    for (std::size_t word = 0; word < kKeyWords; ++word)
      if (left.words[word] != right.words[word]) return left.words[word] < right.words[word];
    const int order = Compare(entries_[left.entry].first, entries_[right.entry].first);
    return order != 0 ? order < 0 : left.entry < right.entry;
  });
  std::vector<value_type> sorted;
  sorted.reserve(entries_.size());
  for (const Key& key : keys) sorted.push_back(std::move(entries_[key.entry]));
  entries_ = std::move(sorted);
}

template <class Value>
Value& IniTable<Value>::FindOrInsert(std::u16string_view name) {
  const std::uint32_t hash = HashFor(name);
  if (const std::size_t found = Find(name, hash); found != entries_.size()) return entries_[found].second;
  // A name of the caller's: the table keeps a copy.
  const auto place =
      std::lower_bound(entries_.begin(), entries_.end(), name,
                       [](const value_type& entry, std::u16string_view wanted) { return Before(entry.first, wanted); });
  const auto inserted = entries_.emplace(place, IniString::Copied(name), Value());
  const std::size_t entry = static_cast<std::size_t>(inserted - entries_.begin());
  if (slots_ && entries_.size() * kSlotsPerEntry <= SlotCount()) {
    // The index keeps its slots: the entries from the new one's place on moved one place on, and
    // the new one takes a slot of its own, without hashing every name again.
    for (std::size_t slot = 0; slot < SlotCount(); ++slot)
      if (slots_[slot].entry_plus_one > entry) ++slots_[slot].entry_plus_one;
    IndexEntry(entry, hash);
  } else {
    Reindex(SlotsFor(entries_.size(), SlotCount()));
  }
  return entries_[entry].second;
}

// IniDocument is complete here: both tables are made in this file.
template class IniTable<IniDocument>;
template class IniTable<IniString>;

}  // namespace vtx
