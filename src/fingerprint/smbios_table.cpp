#include "fingerprint/smbios_table.h"

#include <algorithm>

#include "fingerprint/serial_text.h"

namespace vtx::fingerprint {
namespace {

constexpr std::size_t kMinimumStructure = 4;
constexpr std::size_t kLengthField = 1;

// Where the string set after `from` ends (just after its two zero bytes), or the end of the copy.
std::size_t PastStrings(std::span<const std::uint8_t> table, std::size_t from) {
  for (std::size_t i = from; i + 1 < table.size(); ++i)
    if (table[i] == 0 && table[i + 1] == 0) return i + 2;
  return table.size();
}

// The next structure's offset: past the formatted area (by its length byte) and the string set.
// Every step moves on by at least two bytes, so a hostile table cannot hold a walk.
std::size_t NextStructure(std::span<const std::uint8_t> table, std::size_t position) {
  return PastStrings(table, position + table[position + kLengthField]);
}

bool HasStructureAt(std::size_t position, std::size_t length) {
  return position < length && length - position >= kMinimumStructure;
}

}  // namespace

RawSmbiosTable CopySmbiosTable(std::span<const std::uint8_t> table, std::uint8_t major, std::uint8_t minor) {
  RawSmbiosTable copy;
  copy.bytes.assign(table.size() + kSmbiosTablePadding, 0);
  std::copy(table.begin(), table.end(), copy.bytes.begin());
  copy.length = table.size();
  copy.major = major;
  copy.minor = minor;
  return copy;
}

bool SmbiosVersionAtLeast(const RawSmbiosTable& table, std::uint8_t major, std::uint8_t minor) {
  return table.major > major || (table.major == major && table.minor >= minor);
}

platform::Status FindSmbiosStructure(std::span<const std::uint8_t> table, std::size_t length, std::uint8_t type,
                                     std::uint32_t occurrence, std::size_t& found) {
  if (table.empty() || length == 0) return platform::kErrorInvalidParameter;
  length = std::min(length, table.size());
  std::uint32_t count = 1;
  std::size_t position = 0;
  while (HasStructureAt(position, length)) {
    if (table[position] == type) {
      if (count == occurrence) {
        found = position;
        return platform::kErrorSuccess;
      }
      ++count;
    }
    position = NextStructure(table, position);
  }
  return platform::kErrorNotFound;
}

std::vector<std::size_t> ListSmbiosStructures(std::span<const std::uint8_t> table, std::size_t length) {
  std::vector<std::size_t> structures;
  length = std::min(length, table.size());
  for (std::size_t position = 0; HasStructureAt(position, length); position = NextStructure(table, position))
    structures.push_back(position);
  return structures;
}

platform::Status GetSmbiosString(std::span<const std::uint8_t> table, std::size_t structure, std::uint8_t number,
                                 std::string& text) {
  if (structure + kLengthField >= table.size()) return platform::kErrorInvalidParameter;
  if (number == 0) return platform::kErrorNotFound;
  std::size_t position = structure + table[structure + kLengthField];
  for (std::uint8_t current = 1; position < table.size() && table[position] != 0; ++current) {
    const auto begin = table.begin() + static_cast<std::ptrdiff_t>(position);
    const auto end = std::find(begin, table.end(), std::uint8_t{0});
    if (current == number) {
      std::string found(begin, end);
      TrimWhiteSpace(found);
      text = std::move(found);
      return platform::kErrorSuccess;
    }
    position = static_cast<std::size_t>(end - table.begin()) + 1;
  }
  return platform::kErrorNotFound;
}

}  // namespace vtx::fingerprint
