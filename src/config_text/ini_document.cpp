#include "config_text/ini_document.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

#include "config_text/ini_text.h"
#include "config_text/lock_wait.h"
#include "config_text/number_conversion.h"
#include "platform/backends.h"
#include "platform/last_error.h"
#include "platform/unique_file.h"

namespace vtx {
namespace {

constexpr std::uint32_t kShareAll = platform::kFileShareRead | platform::kFileShareWrite | platform::kFileShareDelete;
// The shared lock covers the first 4 GiB, as every product process that writes these files locks
// them.
constexpr std::uint64_t kLockOffset = 0;
constexpr std::uint32_t kLockLengthLow = 0xFFFFFFFF;
constexpr std::uint32_t kLockLengthHigh = 0;

template <class Table>
std::vector<std::u16string> NamesOf(const Table& table) {
  std::vector<std::u16string> names;
  names.reserve(table.size());
  for (const auto& entry : table) names.push_back(entry.first.str());
  return names;
}

bool EqualFolded(std::u16string_view left, std::u16string_view right) noexcept {
  return IniDocument::SectionMap::SameName(left, right);
}

constexpr std::uint32_t kNoEntry = 0;
// The index of whole section names is built for documents of at most this many sections (an
// installation's state file holds a few dozen, a long history some thousands). Building it
// touches every section once and writes its slots all over a block of 16 bytes per section, which
// a few thousand lookups of a document of hundreds of thousands of sections never pay back;
// there the lookups take each level's own index.
constexpr std::size_t kMostIndexedSections = 16384;
// Slots per entry at least: half full at most, so that a probe ends soon.
constexpr std::size_t kSlotsPerEntry = 2;
constexpr std::size_t kFewestSlots = 8;
// Tables of at most this many names go without an index: a scan of a few names costs no more
// than a probe, and most sections hold only a few keys and children, so that a large document
// saves a block (its allocation, its cache lines, its release) per table.
constexpr std::size_t kUnindexedEntries = 8;
// A table out of order in at most this many places is put in order by merging its ordered runs.
constexpr std::size_t kMostMergedRuns = 8;
// A table's first block while a parse fills it. Three rather than two, though most sections
// hold two keys: the heap keeps blocks as small as two keys' aside when they are freed and joins
// them up later in a pass of their own, long after they left the cache, which cost a large
// document's release more than the unused third entry costs its parse.
constexpr std::size_t kFirstCapacity = 3;

// A power of two of at least kSlotsPerEntry slots per entry, growing from `slots`.
std::size_t SlotsFor(std::size_t entries, std::size_t slots) {
  while (entries * kSlotsPerEntry > slots) slots = std::max(kFewestSlots, slots * 2);
  return slots;
}

struct FreeBuffer {
  void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};
// The file's bytes, zero-filled by the allocator: a large block comes as untouched zero pages, so
// only the read writes them, and pages it does not reach are never touched.
using ReadBuffer = std::unique_ptr<std::uint8_t[], FreeBuffer>;

// Reads the locked file and parses it into `document`.
platform::Status ReadLocked(platform::FilesPort& files, platform::FileHandle file, IniDocument& document) {
  std::uint64_t size = 0;
  if (const platform::Status status = files.GetFileSizeEx(file, size); status != platform::kErrorSuccess)
    return status;
  if (size > kMaxIniFileSize) return platform::kErrorFileTooLarge;
  ReadBuffer buffer;
  std::uint32_t read = 0;
  if (size > 0) {
    // A 32-bit process cannot hold a block of nearly 4 GiB: the allocation fails.
    buffer.reset(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(size), 1)));
    if (!buffer) return platform::kErrorNotEnoughMemory;
    const platform::Status status = files.ReadFile(file, buffer.get(), static_cast<std::uint32_t>(size), read);
    if (status != platform::kErrorSuccess) return status;
  }
  try {
    IniDocument parsed;
    parsed.Parse(std::span<const std::uint8_t>(buffer.get(), std::min<std::uint64_t>(read, size)));
    document = std::move(parsed);
  } catch (const std::bad_alloc&) {
    return platform::kErrorNotEnoughMemory;
  } catch (const std::length_error&) {
    return platform::kErrorNotEnoughMemory;
  }
  return platform::kErrorSuccess;
}

// The shared lock, waiting while another handle holds a conflicting one. With an observer the
// lock is first tried without waiting, and the observer hears of a conflict before the wait.
platform::Status LockShared(platform::FilesPort& files, platform::FileHandle handle, const std::u16string& path) {
  LockWaitObserver* const observer = CurrentLockWaitObserver();
  if (observer != nullptr) {
    const platform::Status tried =
        files.LockFileEx(handle, platform::kLockfileFailImmediately, kLockOffset, kLockLengthLow, kLockLengthHigh);
    if (tried != platform::kErrorLockViolation) return tried;
    observer->BeforeWait(path);
  }
  return files.LockFileEx(handle, 0, kLockOffset, kLockLengthLow, kLockLengthHigh);
}

platform::Status LoadFile(const std::u16string& path, IniDocument& document) {
  platform::FilesPort& files = *platform::Current().files;
  platform::FileHandle handle = nullptr;
  platform::Status status = files.CreateFileW(path.c_str(), platform::kFileReadData, kShareAll, platform::kOpenExisting,
                                              platform::kFileFlagSequentialScan, handle);
  if (status != platform::kErrorSuccess) return status;
  const platform::UniqueFile file(platform::OpenFile{&files, handle});

  status = LockShared(files, handle, path);
  if (status != platform::kErrorSuccess) return status;
  const platform::UniqueFileLock lock(platform::FileLock{&files, handle, kLockOffset, kLockLengthLow, kLockLengthHigh});

  return ReadLocked(files, handle, document);
}

}  // namespace

IniString& IniString::operator=(const IniString& other) {
  if (this == &other) return *this;
  if (other.empty()) {
    own_.reset();
    view() = std::u16string_view();
    return *this;
  }
  // A text of its own already takes the copy in its block.
  if (own_) {
    own_->assign(other.view());
    view() = *own_;
    return *this;
  }
  return *this = std::u16string(other.view());
}

IniString IniString::Shared(const IniString& other) {
  if (other.own_) return other;
  return Borrowed(other.view());
}

IniString& IniString::operator=(std::u16string text) {
  own_ = std::make_unique<std::u16string>(std::move(text));
  view() = *own_;
  return *this;
}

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
  if (!slots_) {
    for (std::size_t entry = 0; entry < entries_.size(); ++entry)
      if (entries_[entry].first.size() == name.size() && EqualFolded(entries_[entry].first, name)) return entry;
    return entries_.size();
  }
  const std::size_t mask = SlotCount() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& at = slots_[slot];
    if (at.entry_plus_one == kNoEntry) return entries_.size();
    if (at.hash == hash && EqualFolded(entries_[at.entry_plus_one - 1].first, name)) return at.entry_plus_one - 1;
  }
}

template <class Value>
void IniTable<Value>::IndexEntry(std::size_t entry, std::uint32_t hash) {
  const std::size_t mask = SlotCount() - 1;
  std::size_t slot = hash & mask;
  while (slots_[slot].entry_plus_one != kNoEntry) slot = (slot + 1) & mask;
  slots_[slot] = Slot{static_cast<std::uint32_t>(entry + 1), hash};
}

template <class Value>
void IniTable<Value>::Reindex(std::size_t slot_count) {
  if (entries_.size() <= kUnindexedEntries) {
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
Value& IniTable<Value>::FindOrAppend(const IniString& name, bool& disordered) {
  const std::uint32_t hash = HashFor(name);
  if (const std::size_t found = Find(name, hash); found != entries_.size()) return entries_[found].second;
  // Most sections hold a few keys and children, two or three or four: grown by halves,
  // their blocks fit them about exactly, where doubling would leave a quarter of a large
  // document's tree unused, and every unused entry is memory the parse and the release pass by.
  if (entries_.size() == entries_.capacity())
    entries_.reserve(entries_.empty() ? kFirstCapacity : entries_.size() + (entries_.size() + 1) / 2);
  if (ordered_ && !entries_.empty() && !nocase::less{}(entries_.back().first, name)) {
    if (entries_.size() < kUnindexedEntries) {
      // A small table takes the name in its place at once: the shift costs a few moves now,
      // while the table is in the cache, where ordering it after the parse would visit it again.
      auto place = entries_.end() - 1;
      while (place != entries_.begin() && nocase::less{}(name, (place - 1)->first)) --place;
      return entries_.emplace(place, IniString::Borrowed(name), Value())->second;
    }
    ordered_ = false;
    disordered = true;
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
  if (ordered_) return;
  const auto before = [](const value_type& left, const value_type& right) {
    return nocase::less{}(left.first, right.first);
  };
  // A table out of order is mostly a few ordered runs: names numbered in order after a few
  // others, or a second block of names. Merging the runs moves each entry a few times, where a
  // sort of the whole table would move it about log n times; many runs take the sort.
  std::vector<std::size_t> run_ends;
  for (std::size_t i = 1; i < entries_.size(); ++i)
    if (before(entries_[i], entries_[i - 1])) {
      run_ends.push_back(i);
      if (run_ends.size() > kMostMergedRuns) break;
    }
  if (run_ends.size() > kMostMergedRuns) {
    std::sort(entries_.begin(), entries_.end(), before);
  } else {
    run_ends.push_back(entries_.size());
    for (std::size_t run = 0; run + 1 < run_ends.size(); ++run)
      std::inplace_merge(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(run_ends[run]),
                         entries_.begin() + static_cast<std::ptrdiff_t>(run_ends[run + 1]), before);
  }
  ordered_ = true;
  Reindex(SlotCount());
}

template <class Value>
Value& IniTable<Value>::FindOrInsert(std::u16string_view name) {
  const std::uint32_t hash = HashFor(name);
  if (const std::size_t found = Find(name, hash); found != entries_.size()) return entries_[found].second;
  // A name of the caller's: the table keeps a copy.
  const auto place = std::lower_bound(entries_.begin(), entries_.end(), name,
                                      [](const value_type& entry, std::u16string_view wanted) {
                                        return nocase::less{}(entry.first, wanted);
                                      });
  const auto inserted = entries_.emplace(place, IniString(std::u16string(name)), Value());
  const std::size_t entry = static_cast<std::size_t>(inserted - entries_.begin());
  Reindex(SlotsFor(entries_.size(), SlotCount()));
  return entries_[entry].second;
}

template class IniTable<IniDocument>;
template class IniTable<IniString>;

struct IniDocument::SectionIndex {
  struct Entry {
    // The section's name as its table holds it: a view into `text`, in the header that first
    // named it, where the whole dotted name ends at the end of this piece.
    const char16_t* name;
    std::uint32_t name_size;
    std::uint32_t key_size;
    std::uint32_t position;         // in the parent's table
    std::uint32_t parent_plus_one;  // 0: a top-level section
  };
  struct Slot {
    std::uint32_t entry_plus_one = 0;  // 0: empty
    std::uint32_t hash = 0;
  };

  [[nodiscard]] std::u16string_view KeyOf(const Entry& entry) const {
    return {entry.name + entry.name_size - entry.key_size, entry.key_size};
  }

  std::vector<Entry> entries;
  std::vector<Slot> slots;
};

struct IniDocument::ParsedText {
  std::u16string text;
  // The names of its entries view `text`: while the index lives, no other name can sit there.
  SectionIndex index;
};

void IniDocument::IndexLevel(SectionIndex& index, const SectionMap& level, std::uint32_t parent_plus_one,
                             std::uint32_t parent_key_size) {
  std::uint32_t position = 0;
  for (const auto& [name, child] : level) {
    const auto name_size = static_cast<std::uint32_t>(name.size());
    const std::uint32_t key_size = parent_plus_one == 0 ? name_size : parent_key_size + 1 + name_size;
    index.entries.push_back(SectionIndex::Entry{name.data(), name_size, key_size, position++, parent_plus_one});
    IndexLevel(index, child.sections, static_cast<std::uint32_t>(index.entries.size()), key_size);
  }
}

void IniDocument::BuildIndex(SectionIndex& index) const {
  IndexLevel(index, sections, 0, 0);
  if (index.entries.empty()) return;
  index.slots.assign(SlotsFor(index.entries.size(), 0), SectionIndex::Slot{});
  const std::size_t mask = index.slots.size() - 1;
  for (std::size_t entry = 0; entry < index.entries.size(); ++entry) {
    const std::uint32_t hash = SectionMap::HashOf(index.KeyOf(index.entries[entry]));
    std::size_t slot = hash & mask;
    while (index.slots[slot].entry_plus_one != kNoEntry) slot = (slot + 1) & mask;
    index.slots[slot] = SectionIndex::Slot{static_cast<std::uint32_t>(entry + 1), hash};
  }
}

template <class Document>
Document* IniDocument::Indexed(Document& document, std::u16string_view name) {
  // A document moved from keeps its flag but not its text.
  if (!document.indexed_ || !document.text_) return nullptr;
  const SectionIndex* index = &document.text_->index;
  if (index->slots.empty()) return nullptr;
  const std::uint32_t hash = SectionMap::HashOf(name);
  const std::size_t mask = index->slots.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const SectionIndex::Slot& at = index->slots[slot];
    if (at.entry_plus_one == kNoEntry) return nullptr;
    if (at.hash != hash) continue;
    const SectionIndex::Entry& entry = index->entries[at.entry_plus_one - 1];
    if (entry.key_size != name.size() || !EqualFolded(index->KeyOf(entry), name)) continue;
    // Whole names are unique, so this is the one entry of the name. Its levels, top first.
    std::uint32_t path[kMaxSectionDepth];
    std::size_t depth = 0;
    for (std::uint32_t at_entry = at.entry_plus_one; at_entry != 0; at_entry = index->entries[at_entry - 1].parent_plus_one)
      path[depth++] = at_entry - 1;
    Document* section = &document;
    while (depth > 0) {
      const SectionIndex::Entry& level = index->entries[path[--depth]];
      if (level.position >= section->sections.size()) return nullptr;
      auto& [child_name, child] = *(section->sections.begin() + level.position);
      if (child_name.data() != level.name || child_name.size() != level.name_size) return nullptr;
      section = &child;
    }
    return section;
  }
}

IniDocument::IniDocument(const IniDocument& other)
    : sections(SectionMap::ShareText{}, other.sections),
      values(ValueMap::ShareText{}, other.values),
      text_(other.text_),
      indexed_(other.indexed_),
      order_below_(other.order_below_) {}

IniDocument& IniDocument::operator=(const IniDocument& other) {
  // Copied whole first: `other` may lie in this document's tree.
  if (this != &other) *this = IniDocument(other);
  return *this;
}

IniDocument::~IniDocument() {
  // The children's blocks lie all over the heap: asked for ahead, their misses overlap while the
  // members are destroyed one after another.
  for (const auto& entry : sections) {
    entry.second.values.Prefetch();
    entry.second.sections.Prefetch();
  }
}

bool IniDocument::Load(const std::u16string& path) {
  const platform::Status status = LoadFile(path, *this);
  platform::SetLastError(status);
  return status == platform::kErrorSuccess;
}

void IniDocument::Parse(std::span<const std::uint8_t> bytes) {
  // Built aside and moved in, so that running out of memory leaves the old content whole.
  IniDocument parsed;
  const auto store = std::make_shared<ParsedText>();
  store->text = DecodeIniText(bytes);
  parsed.text_ = store;
  const std::u16string_view rest_of_text(store->text);
  // The open section's path from the top, to mark where a table went out of order. Pointers
  // into the tables stay good until the next header: only headers add sections.
  IniDocument* path[kMaxSectionDepth + 1];
  std::size_t path_size = 0;
  // The open section's path as the last header spelt it, a piece per level.
  std::u16string_view previous_pieces[kMaxSectionDepth];
  const auto mark_path = [&path, &path_size] {
    // Bottom up: a marked section's whole path is marked already.
    for (std::size_t at = path_size; at > 0 && !path[at - 1]->order_below_; --at) path[at - 1]->order_below_ = true;
  };
  std::size_t section_count = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t line_feed = rest_of_text.find(u'\n', start);
    if (line_feed == std::u16string_view::npos) break;
    std::u16string_view line = rest_of_text.substr(start, line_feed - start);
    start = line_feed + 1;

    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (line.empty() || line.front() == u';' || line.front() == u'#') continue;
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
      std::u16string_view name = line.substr(1, line.size() - 2);
      // Headers in a row mostly share their first pieces ("[products.x.part0.current]" after
      // "[products.x]"): pieces spelt as the last header's were take its sections again without
      // a lookup, which in a large document would miss the cache in its largest tables.
      const std::size_t previous_size = path_size == 0 ? 0 : path_size - 1;
      bool as_before = true;
      path[0] = &parsed;
      path_size = 1;
      for (std::size_t depth = 1;; ++depth) {
        const std::size_t dot = depth < kMaxSectionDepth ? name.find(u'.') : std::u16string_view::npos;
        const std::u16string_view piece = name.substr(0, dot);
        as_before = as_before && depth <= previous_size && piece == previous_pieces[depth - 1];
        if (!as_before) {
          bool disordered = false;
          IniDocument& child = path[path_size - 1]->sections.FindOrAppend(IniString::Borrowed(piece), disordered);
          if (disordered) mark_path();
          if (!child.text_) {
            child.text_ = parsed.text_;
            ++section_count;
          }
          path[depth] = &child;
          previous_pieces[depth - 1] = piece;
        }
        path_size = depth + 1;
        if (dot == std::u16string_view::npos) break;
        name.remove_prefix(dot + 1);
      }
      continue;
    }
    const std::size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos || path_size == 0) continue;
    const std::u16string_view key = line.substr(0, equals);
    bool disordered = false;
    path[path_size - 1]->values.FindOrAppend(IniString::Borrowed(key), disordered) =
        IniString::Borrowed(line.substr(equals + 1));
    if (disordered) mark_path();
  }
  parsed.Order();
  if (section_count <= kMostIndexedSections) {
    parsed.BuildIndex(store->index);
    parsed.indexed_ = true;
  }
  *this = std::move(parsed);
}

void IniDocument::Order() {
  if (!order_below_) return;
  order_below_ = false;
  values.Order();
  sections.Order();
  for (auto& entry : sections) entry.second.Order();
}

IniDocument& IniDocument::Section(std::u16string_view name) {
  if (IniDocument* found = Indexed(*this, name)) {
    if (!found->text_) found->text_ = text_;
    return *found;
  }
  IniDocument* section = this;
  for (std::size_t depth = 1;; ++depth) {
    const std::size_t dot = depth < kMaxSectionDepth ? name.find(u'.') : std::u16string_view::npos;
    const std::size_t known = section->sections.size();
    IniDocument& child = section->sections.FindOrInsert(name.substr(0, dot));
    // A section made here moves the ones after it, which the index would then only send the
    // long way after checking them.
    if (section->sections.size() != known) indexed_ = false;
    if (!child.text_) child.text_ = section->text_;
    section = &child;
    if (dot == std::u16string_view::npos) return *section;
    name.remove_prefix(dot + 1);
  }
}

const IniDocument& IniDocument::Section(std::u16string_view name) const {
  static const IniDocument kEmpty;
  if (const IniDocument* found = Indexed(*this, name)) return *found;
  const IniDocument* section = this;
  for (std::size_t depth = 1;; ++depth) {
    const std::size_t dot = depth < kMaxSectionDepth ? name.find(u'.') : std::u16string_view::npos;
    const std::u16string_view piece = name.substr(0, dot);
    const auto found = section->sections.find(piece);
    if (found == section->sections.end()) return kEmpty;
    section = &found->second;
    if (dot == std::u16string_view::npos) return *section;
    name.remove_prefix(dot + 1);
  }
}

std::u16string_view IniDocument::GetStringView(std::u16string_view key, std::u16string_view fallback) const {
  const auto found = values.find(key);
  return found != values.end() ? std::u16string_view(found->second) : fallback;
}

std::u16string IniDocument::GetString(std::u16string_view key, std::u16string_view fallback) const {
  return std::u16string(GetStringView(key, fallback));
}
std::int32_t IniDocument::GetInt(std::u16string_view key, std::int32_t fallback) const {
  const auto found = values.find(key);
  return found == values.end() ? fallback : Int32Or(found->second, fallback);
}

std::int64_t IniDocument::GetInt64(std::u16string_view key) const {
  const auto found = values.find(key);
  return found == values.end() ? 0 : Int64Or(found->second, 0);
}

std::vector<std::u16string> IniDocument::SectionNames() const { return NamesOf(sections); }

std::vector<std::u16string> IniDocument::KeyNames() const { return NamesOf(values); }

}  // namespace vtx
