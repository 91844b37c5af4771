// The document: the parse, the lookups by dotted names and the index of whole section names.

#include "config_text/ini_document.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <memory>
#include <utility>

#include "config_text/ini_text.h"
#include "config_text/number_conversion.h"

namespace vtx {
namespace {

// A unit's bytes in a UTF-16 file.
constexpr std::size_t kUtf16UnitBytes = sizeof(char16_t);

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

// How many units of `line` fit in `most_bytes` of the file's encoding, a surrogate pair kept
// whole.
std::size_t UnitsWithin(std::u16string_view line, IniEncoding encoding, std::size_t most_bytes) noexcept {
  std::size_t used = 0;
  std::size_t units = 0;
  while (units < line.size()) {
    const char16_t unit = line[units];
    const bool pair = unit >= 0xD800 && unit <= 0xDBFF && units + 1 < line.size() && line[units + 1] >= 0xDC00 &&
                      line[units + 1] <= 0xDFFF;
    std::size_t cost = 0;
    if (encoding != IniEncoding::kUtf8)
      cost = pair ? 2 * kUtf16UnitBytes : kUtf16UnitBytes;
    else
      cost = pair ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    if (used + cost > most_bytes) break;
    used += cost;
    units += pair ? 2 : 1;
  }
  return units;
}

// The first `unit` in `text` from `from` on, or npos: a word of units at a time, as the parse looks
// for every line feed and every line's "=" this way.
std::size_t FindUnit(std::u16string_view text, char16_t unit, std::size_t from = 0) noexcept {
  using Word = std::size_t;
  constexpr std::size_t kUnits = sizeof(Word) / sizeof(char16_t);
  constexpr Word kLow = ~Word{0} / 0xFFFF;
  constexpr Word kHigh = kLow << 15;
  const Word pattern = kLow * unit;
  std::size_t at = from;
  for (; at + kUnits <= text.size(); at += kUnits) {
    Word word;
    std::memcpy(&word, text.data() + at, sizeof word);
    word ^= pattern;
    // A unit of the word is zero where it was `unit`: the lowest flag set is the first such unit
    // (the flags above it may be false, from a borrow).
    if (const Word zeros = (word - kLow) & ~word & kHigh; zeros != 0)
      return at + static_cast<std::size_t>(std::countr_zero(zeros)) / 16;
  }
  for (; at < text.size(); ++at)
    if (text[at] == unit) return at;
  return std::u16string_view::npos;
}

// Whether two texts hold the same units (the comparison of std::u16string_view goes unit by unit).
bool SameUnits(std::u16string_view left, std::u16string_view right) noexcept {
  return left.size() == right.size() && std::memcmp(left.data(), right.data(), left.size() * sizeof(char16_t)) == 0;
}

// The index of whole section names is built for documents of at most this many sections (an
// installation's state file holds a few dozen, a long history some thousands). Building it
// touches every section once and writes its slots all over a block of 16 bytes per section, which
// a few thousand lookups of a document of hundreds of thousands of sections never pay back;
// there the lookups take each level's own index.
constexpr std::size_t kMostIndexedSections = 16384;
// The levels the index reserves room for per section.
constexpr std::size_t kUsualIndexedDepth = 3;
// A table of at most this many sections is scanned for a section the index knows at another place.
constexpr std::size_t kMostScannedForMoves = 16;
// A table of more sections than this releases them in the order of their blocks' addresses,
// which is about the order the parse made them in: the heap joins each freed block with its
// neighbours, and in the table's own order (the names' order, after a sort) those lie all over it,
// each a miss. Below it the table's blocks are few enough to stay in the cache.
constexpr std::size_t kMostReleasedInTableOrder = 4096;
// The buckets of that order: 2^16, some ten sections each in a table of hundreds of thousands.
constexpr int kAddressBucketBits = 16;
constexpr std::size_t kAddressBuckets = std::size_t{1} << kAddressBucketBits;
// How many sections ahead of the one released its table entry is asked for.
constexpr std::size_t kReleasedAhead = 8;

// How many places past the parse's a section is looked for first when it is not at its place.
constexpr std::size_t kMostPlacesMoved = 4;

// The pieces of a dotted section name, top first. Dots nest down to kMaxSectionDepth: the piece
// at that depth keeps the rest of the name, dots and all. Headers and both lookups split names
// here alone.
class NamePieces {
 public:
  explicit NamePieces(std::u16string_view name) noexcept : rest_(name) {}

  // The next piece into `piece`; false once the last one was given.
  bool Next(std::u16string_view& piece) noexcept {
    if (done_) return false;
    ++depth_;
    const std::size_t dot = depth_ < IniDocument::kMaxSectionDepth ? FindUnit(rest_, u'.') : std::u16string_view::npos;
    piece = rest_.substr(0, dot);
    done_ = dot == std::u16string_view::npos;
    if (!done_) rest_.remove_prefix(dot + 1);
    return true;
  }
  // The depth of the last piece given, 1 for the top.
  [[nodiscard]] std::size_t depth() const noexcept { return depth_; }

 private:
  std::u16string_view rest_;
  std::size_t depth_ = 0;
  bool done_ = false;
};

// The section `name` names below `section`: `step(section, piece)` answers the child a piece
// names, or null for none, which ends the walk with null.
template <class Document, class Step>
Document* WalkName(Document* section, std::u16string_view name, Step step) {
  NamePieces pieces(name);
  for (std::u16string_view piece; section != nullptr && pieces.Next(piece);) section = step(*section, piece);
  return section;
}

}  // namespace

struct IniDocument::SectionIndex {
  // One level of a section's path as the parse left it.
  struct Level {
    // The level's name as its table holds it: a view into `text`, in the header that first named
    // the section.
    const char16_t* name;
    std::uint32_t name_size;
    std::uint32_t position;  // in the parent's table
  };
  struct Entry {
    // The whole dotted name, which ends where the last level's name does: kept here, so that a
    // lookup compares it without reading the levels first.
    const char16_t* key;
    std::uint32_t key_size;
    std::uint32_t first_level;
    std::uint32_t depth;
  };
  using Slot = SectionMap::Slot;

  [[nodiscard]] static std::u16string_view KeyOf(const Entry& entry) { return {entry.key, entry.key_size}; }

  std::vector<Entry> entries;
  // Each entry's levels, top first, one after another.
  std::vector<Level> levels;
  std::vector<Slot> slots;
};

struct IniDocument::ParsedText {
  std::u16string text;
  IniEncoding encoding = IniEncoding::kUtf8;
  // The line after the last line feed, which the parse does not read: where it starts in `text`
  // and its length in bytes of the file (0: none).
  std::size_t dropped_start = 0;
  std::uint64_t dropped_bytes = 0;
  // The names of its entries view `text`: while the index lives, no other name can sit there.
  SectionIndex index;
};

template <class Path>
void IniDocument::IndexLevel(SectionIndex& index, const SectionMap& level, Path& path, std::uint32_t parent_key_size) {
  std::uint32_t position = 0;
  for (const auto& [name, child] : level) {
    const auto name_size = static_cast<std::uint32_t>(name.size());
    const std::uint32_t key_size = path.empty() ? name_size : parent_key_size + 1 + name_size;
    path.push_back(SectionIndex::Level{name.data(), name_size, position++});
    index.entries.push_back(SectionIndex::Entry{name.data() + name_size - key_size, key_size,
                                                static_cast<std::uint32_t>(index.levels.size()),
                                                static_cast<std::uint32_t>(path.size())});
    index.levels.insert(index.levels.end(), path.begin(), path.end());
    IndexLevel(index, child.sections, path, key_size);
    path.pop_back();
  }
}

void IniDocument::BuildIndex(SectionIndex& index, std::size_t section_count) const {
  // A level per section and per level above it: most sections of a state file lie two or three
  // deep.
  index.entries.reserve(section_count);
  index.levels.reserve(section_count * kUsualIndexedDepth);
  std::vector<SectionIndex::Level> path;
  IndexLevel(index, sections, path, 0);
  if (index.entries.empty()) return;
  index.slots.assign(SectionMap::SlotsFor(index.entries.size(), 0), SectionIndex::Slot{});
  const std::size_t mask = index.slots.size() - 1;
  for (std::size_t entry = 0; entry < index.entries.size(); ++entry) {
    const std::uint32_t hash = SectionMap::HashOf(index.KeyOf(index.entries[entry]));
    std::size_t slot = hash & mask;
    while (index.slots[slot].entry_plus_one != SectionMap::kEmptySlot) slot = (slot + 1) & mask;
    index.slots[slot] = SectionIndex::Slot{static_cast<std::uint32_t>(entry + 1), hash};
  }
}

template <class Table>
auto* IniDocument::Moved(Table& table, std::u16string_view piece, const char16_t* parsed_name, std::size_t position) {
  // Sections made in front move it by one place or a few, which are looked at first for the very
  // name the parse stored; then a small table is scanned for it, and a large one finds the piece
  // through its own index.
  for (std::size_t at = position + 1; at <= position + kMostPlacesMoved && at < table.size(); ++at) {
    auto& [child_name, child] = *(table.begin() + static_cast<std::ptrdiff_t>(at));
    if (child_name.data() == parsed_name && child_name.size() == piece.size()) return &child;
  }
  if (table.size() <= kMostScannedForMoves) {
    for (auto& [child_name, child] : table)
      if (child_name.data() == parsed_name && child_name.size() == piece.size()) return &child;
  }
  const auto found = table.find(piece);
  return found == table.end() ? nullptr : &found->second;
}

template <class Document>
Document* IniDocument::Indexed(Document& document, std::u16string_view name) {
  // A document moved from keeps its flag but not its text.
  if (!document.indexed_ || !document.text_) return nullptr;
  const SectionIndex& index = document.text_->index;
  if (index.slots.empty()) return nullptr;
  const std::uint32_t hash = SectionMap::HashOf(name);
  const std::size_t mask = index.slots.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const SectionIndex::Slot& at = index.slots[slot];
    if (at.entry_plus_one == SectionMap::kEmptySlot) return nullptr;
    if (at.hash != hash) continue;
    const SectionIndex::Entry& entry = index.entries[at.entry_plus_one - 1];
    if (entry.key_size != name.size() || !EqualFolded(index.KeyOf(entry), name)) continue;
    // Whole names are unique, so this is the one entry of the name. Its levels, top first, are
    // checked against the tree as it is now.
    Document* section = &document;
    std::size_t piece_start = 0;
    const SectionIndex::Level* level = &index.levels[entry.first_level];
    for (const SectionIndex::Level* const end = level + entry.depth; level != end; ++level) {
      auto& table = section->sections;
      Document* child = nullptr;
      if (level->position < table.size()) {
        auto& [child_name, at_position] = *(table.begin() + static_cast<std::ptrdiff_t>(level->position));
        if (child_name.data() == level->name && child_name.size() == level->name_size) child = &at_position;
      }
      if (child == nullptr) {
        // This level changed since the parse (a section made, moved or copied here): the name
        // is looked for elsewhere in its table, and the levels below go on through the index.
        child = Moved(table, name.substr(piece_start, level->name_size), level->name, level->position);
        if (child == nullptr) return nullptr;
      }
      piece_start += level->name_size + 1;
      section = child;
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
  if (sections.size() > kMostReleasedInTableOrder && ReleaseSectionsInAddressOrder()) return;
  // The children's blocks lie all over the heap: asked for ahead, their misses overlap while the
  // members are destroyed one after another.
  for (const auto& entry : sections) {
    entry.second.values.Prefetch();
    entry.second.sections.Prefetch();
  }
}

bool IniDocument::ReleaseSectionsInAddressOrder() noexcept {
  auto& entries = sections.entries_;
  const auto block_of = [](const IniDocument& section) {
    const void* block = section.values.entries_.data();
    if (block == nullptr) block = section.sections.entries_.data();
    return reinterpret_cast<std::uintptr_t>(block);
  };
  std::uintptr_t low = std::numeric_limits<std::uintptr_t>::max();
  std::uintptr_t high = 0;
  std::size_t with_blocks = 0;
  for (const auto& entry : entries) {
    const std::uintptr_t block = block_of(entry.second);
    if (block == 0) continue;
    low = std::min(low, block);
    high = std::max(high, block);
    ++with_blocks;
  }
  if (with_blocks == 0) return false;
  // The sections sorted by their blocks' addresses into buckets, one counting pass: an order
  // near enough to the addresses' for the heap's neighbours to be in the cache.
  const int span_bits = static_cast<int>(std::bit_width(high - low));
  const int shift = span_bits > kAddressBucketBits ? span_bits - kAddressBucketBits : 0;
  const auto bucket_of = [low, shift](std::uintptr_t block) {
    return static_cast<std::size_t>((block - low) >> shift);
  };
  const std::unique_ptr<std::uint32_t[]> starts(new (std::nothrow) std::uint32_t[kAddressBuckets + 1]());
  const std::unique_ptr<std::uint32_t[]> order(new (std::nothrow) std::uint32_t[with_blocks]);
  if (!starts || !order) return false;
  for (const auto& entry : entries)
    if (const std::uintptr_t block = block_of(entry.second); block != 0) ++starts[bucket_of(block) + 1];
  for (std::size_t bucket = 0; bucket < kAddressBuckets; ++bucket) starts[bucket + 1] += starts[bucket];
  for (std::size_t at = 0; at < entries.size(); ++at)
    if (const std::uintptr_t block = block_of(entries[at].second); block != 0)
      order[starts[bucket_of(block)]++] = static_cast<std::uint32_t>(at);
  for (std::size_t at = 0; at < with_blocks; ++at) {
    if (at + kReleasedAhead < with_blocks) __builtin_prefetch(&entries[order[at + kReleasedAhead]]);
    // Taken out and destroyed here; what is left in the table holds no block.
    const IniDocument released(std::move(entries[order[at]].second));
  }
  return true;
}

// One parse: the document it fills and the path of the open section.
class IniDocument::Parser {
 public:
  explicit Parser(IniDocument& document) : document_(document) {}

  // One line, its line feed taken off.
  void Line(std::u16string_view line) {
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (line.empty() || line.front() == u';' || line.front() == u'#') return;
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') return Header(line.substr(1, line.size() - 2));
    const std::size_t equals = FindUnit(line, u'=');
    if (equals == std::u16string_view::npos || path_size_ == 0) return;
    bool disordered = false;
    path_[path_size_ - 1]->values.FindOrAppend(IniString::Borrowed(line.substr(0, equals)), disordered) =
        IniString::Borrowed(line.substr(equals + 1));
    if (disordered) MarkPath();
  }

  [[nodiscard]] std::size_t section_count() const { return section_count_; }

 private:
  // Opens the section `name` names, making the missing ones on the way.
  void Header(std::u16string_view name) {
    // Headers in a row mostly share their first pieces ("[products.x.part0.current]" after
    // "[products.x]"): pieces spelt as the last header's were take its sections again without a
    // lookup, which in a large document would miss the cache in its largest tables. Pointers into
    // the tables stay good until the next header: only headers add sections.
    const std::size_t previous_size = path_size_ == 0 ? 0 : path_size_ - 1;
    bool as_before = true;
    path_[0] = &document_;
    path_size_ = 1;
    NamePieces pieces(name);
    for (std::u16string_view piece; pieces.Next(piece);) {
      const std::size_t depth = pieces.depth();
      as_before = as_before && depth <= previous_size && SameUnits(piece, previous_pieces_[depth - 1]);
      if (!as_before) {
        bool disordered = false;
        IniDocument& child = path_[depth - 1]->sections.FindOrAppend(IniString::Borrowed(piece), disordered);
        if (disordered) MarkPath();
        if (!child.text_) {
          child.text_ = document_.text_;
          ++section_count_;
        }
        path_[depth] = &child;
        previous_pieces_[depth - 1] = piece;
      }
      path_size_ = depth + 1;
    }
  }

  // Marks the open path as holding a table that waits for Order(), bottom up: a marked
  // section's whole path is marked already.
  void MarkPath() {
    for (std::size_t at = path_size_; at > 0 && !path_[at - 1]->order_below_; --at) path_[at - 1]->order_below_ = true;
  }

  IniDocument& document_;
  // The open section's path from the top.
  IniDocument* path_[kMaxSectionDepth + 1] = {};
  std::size_t path_size_ = 0;
  // The open section's path as the last header spelt it, a piece per level.
  std::u16string_view previous_pieces_[kMaxSectionDepth];
  std::size_t section_count_ = 0;
};

void IniDocument::Parse(std::span<const std::uint8_t> bytes) {
  // Built aside and moved in, so that running out of memory leaves the old content whole.
  IniDocument parsed;
  const auto store = std::make_shared<ParsedText>();
  store->text = DecodeIniText(bytes);
  store->encoding = IniTextEncoding(bytes);
  parsed.text_ = store;
  Parser parser(parsed);
  // A last line without a line feed is not read.
  const std::u16string_view text(store->text);
  std::size_t start = 0;
  for (std::size_t line_feed; (line_feed = FindUnit(text, u'\n', start)) != std::u16string_view::npos;
       start = line_feed + 1)
    parser.Line(text.substr(start, line_feed - start));
  store->dropped_start = start;
  store->dropped_bytes = start < text.size() ? IniBytesAfterLastLineFeed(bytes) : 0;
  parsed.Order();
  if (parser.section_count() <= kMostIndexedSections) {
    parsed.BuildIndex(store->index, parser.section_count());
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
  return *WalkName(this, name, [](IniDocument& section, std::u16string_view piece) {
    IniDocument& child = section.sections.FindOrInsert(piece);
    if (!child.text_) child.text_ = section.text_;
    return &child;
  });
}

const IniDocument& IniDocument::Section(std::u16string_view name) const {
  static const IniDocument kEmpty;
  if (const IniDocument* found = Indexed(*this, name)) return *found;
  const IniDocument* found =
      WalkName(this, name, [](const IniDocument& section, std::u16string_view piece) -> const IniDocument* {
        const auto child = section.sections.find(piece);
        return child == section.sections.end() ? nullptr : &child->second;
      });
  return found != nullptr ? *found : kEmpty;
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

IniDocument::DroppedLine IniDocument::DroppedLastLine(std::size_t most_bytes) const {
  if (!text_ || text_->dropped_bytes == 0) return {};
  const std::u16string_view line = std::u16string_view(text_->text).substr(text_->dropped_start);
  return {text_->dropped_bytes, line.substr(0, UnitsWithin(line, text_->encoding, most_bytes))};
}

std::vector<std::u16string> IniDocument::SectionNames() const { return NamesOf(sections); }

std::vector<std::u16string> IniDocument::KeyNames() const { return NamesOf(values); }

}  // namespace vtx
