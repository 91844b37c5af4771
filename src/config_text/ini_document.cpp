#include "config_text/ini_document.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "config_text/ini_text.h"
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
constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFF;

template <class Map>
std::vector<std::u16string> NamesOf(const Map& map) {
  std::vector<std::u16string> names;
  names.reserve(map.size());
  for (const auto& entry : map) names.push_back(entry.first);
  return names;
}

// Where `name` belongs in `map`: the first entry not before it. Files are mostly written in
// name order, so the end is tried before a search.
template <class Map>
typename Map::iterator PlaceOf(Map& map, std::u16string_view name) {
  if (map.empty() || map.key_comp()(std::prev(map.end())->first, name)) return map.end();
  return map.lower_bound(name);
}

void StoreValue(IniDocument::ValueMap& values, std::u16string_view key, std::u16string_view value) {
  const auto found = PlaceOf(values, key);
  if (found != values.end() && !values.key_comp()(key, found->first)) {
    found->second.assign(value);
    return;
  }
  values.emplace_hint(found, std::u16string(key), std::u16string(value));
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
  if (size > kMaxFileSize) return platform::kErrorFileTooLarge;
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

platform::Status LoadFile(const std::u16string& path, IniDocument& document) {
  platform::FilesPort& files = *platform::Current().files;
  platform::FileHandle handle = nullptr;
  platform::Status status = files.CreateFileW(path.c_str(), platform::kFileReadData, kShareAll, platform::kOpenExisting,
                                              platform::kFileFlagSequentialScan, handle);
  if (status != platform::kErrorSuccess) return status;
  const platform::UniqueFile file(platform::OpenFile{&files, handle});

  status = files.LockFileEx(handle, 0, kLockOffset, kLockLengthLow, kLockLengthHigh);
  if (status != platform::kErrorSuccess) return status;
  const platform::UniqueFileLock lock(platform::FileLock{&files, handle, kLockOffset, kLockLengthLow, kLockLengthHigh});

  return ReadLocked(files, handle, document);
}

}  // namespace

bool IniDocument::Load(const std::u16string& path) {
  const platform::Status status = LoadFile(path, *this);
  platform::SetLastError(status);
  return status == platform::kErrorSuccess;
}

void IniDocument::Parse(std::span<const std::uint8_t> bytes) {
  // Built aside and moved in, so that running out of memory leaves the old content whole.
  IniDocument parsed;
  const std::u16string text = DecodeIniText(bytes);
  const std::u16string_view rest_of_text(text);
  IniDocument* current = nullptr;
  std::size_t start = 0;
  for (;;) {
    const std::size_t line_feed = rest_of_text.find(u'\n', start);
    if (line_feed == std::u16string_view::npos) break;
    std::u16string_view line = rest_of_text.substr(start, line_feed - start);
    start = line_feed + 1;

    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (line.empty() || line.front() == u';' || line.front() == u'#') continue;
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
      current = &parsed.Section(line.substr(1, line.size() - 2));
      continue;
    }
    const std::size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos || current == nullptr) continue;
    StoreValue(current->values, line.substr(0, equals), line.substr(equals + 1));
  }
  *this = std::move(parsed);
}

IniDocument& IniDocument::Section(std::u16string_view name) {
  IniDocument* section = this;
  for (std::size_t depth = 1;; ++depth) {
    const std::size_t dot = depth < kMaxSectionDepth ? name.find(u'.') : std::u16string_view::npos;
    section = &section->Child(name.substr(0, dot));
    if (dot == std::u16string_view::npos) return *section;
    name.remove_prefix(dot + 1);
  }
}

IniDocument& IniDocument::Child(std::u16string_view name) {
  const auto found = PlaceOf(sections, name);
  if (found != sections.end() && !sections.key_comp()(name, found->first)) return found->second;
  return sections.emplace_hint(found, std::u16string(name), IniDocument())->second;
}

const IniDocument& IniDocument::Section(std::u16string_view name) const {
  static const IniDocument kEmpty;
  const IniDocument* section = this;
  for (std::size_t depth = 1;; ++depth) {
    const std::size_t dot = depth < kMaxSectionDepth ? name.find(u'.') : std::u16string_view::npos;
    section = section->FindChild(name.substr(0, dot));
    if (section == nullptr) return kEmpty;
    if (dot == std::u16string_view::npos) return *section;
    name.remove_prefix(dot + 1);
  }
}

const IniDocument* IniDocument::FindChild(std::u16string_view name) const {
  const auto found = sections.find(name);
  return found != sections.end() ? &found->second : nullptr;
}

std::u16string_view IniDocument::GetStringView(std::u16string_view key, std::u16string_view fallback) const {
  const auto found = values.find(key);
  return found != values.end() ? std::u16string_view(found->second) : fallback;
}

std::u16string IniDocument::GetString(std::u16string_view key, std::u16string_view fallback) const {
  const auto found = values.find(key);
  return found != values.end() ? found->second : std::u16string(fallback);
}

std::int32_t IniDocument::GetInt(std::u16string_view key, std::int32_t fallback) const {
  const auto found = values.find(key);
  if (found == values.end()) return fallback;
  try {
    return StrictInt32(found->second);
  } catch (const std::invalid_argument&) {
  } catch (const std::out_of_range&) {
  }
  return fallback;
}

std::int64_t IniDocument::GetInt64(std::u16string_view key) const {
  const auto found = values.find(key);
  if (found == values.end()) return 0;
  try {
    return StrictInt64(found->second);
  } catch (const std::invalid_argument&) {
  } catch (const std::out_of_range&) {
  }
  return 0;
}

std::vector<std::u16string> IniDocument::SectionNames() const { return NamesOf(sections); }

std::vector<std::u16string> IniDocument::KeyNames() const { return NamesOf(values); }

}  // namespace vtx
