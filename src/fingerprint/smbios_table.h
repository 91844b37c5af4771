#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/error_codes.h"

namespace vtx::fingerprint {

// Every copy of a structure table is followed by this many zero bytes, so that a walk or string
// lookup that runs past a truncated last structure stays inside the copy.
inline constexpr std::size_t kSmbiosTablePadding = 1024;

// A private copy of an SMBIOS structure table with its version.
struct RawSmbiosTable {
  std::vector<std::uint8_t> bytes;  // the table, then kSmbiosTablePadding zero bytes
  std::size_t length = 0;           // of the table alone
  std::uint8_t major = 0;
  std::uint8_t minor = 0;

  // The copy, padding included: every lookup stays inside it.
  [[nodiscard]] std::span<const std::uint8_t> copy() const { return bytes; }
};

// A copy of `table` with its padding (throws std::bad_alloc when memory runs out).
RawSmbiosTable CopySmbiosTable(std::span<const std::uint8_t> table, std::uint8_t major, std::uint8_t minor);

// At least `major`.`minor`.
bool SmbiosVersionAtLeast(const RawSmbiosTable& table, std::uint8_t major, std::uint8_t minor);

// The `occurrence`-th structure (from 1) of `type` in the first `length` bytes of `table` (which
// may hold padding beyond them): 0 with `found` its offset, 1168 when there is none, 87 when the
// table is empty. A structure is its formatted area (its second byte the area's length) and a
// string set ended by two zero bytes; the end-of-table structure is a structure like any other.
platform::Status FindSmbiosStructure(std::span<const std::uint8_t> table, std::size_t length, std::uint8_t type,
                                     std::uint32_t occurrence, std::size_t& found);

// The offsets of every structure in the first `length` bytes of `table`, walked as
// FindSmbiosStructure walks.
std::vector<std::size_t> ListSmbiosStructures(std::span<const std::uint8_t> table, std::size_t length);

// String `number` (from 1) of the structure at `structure`, trimmed: 0 with `text` set, 1168 when
// the structure has no such string (number 0 included; `text` is untouched), 87 when `structure`
// lies outside the table.
platform::Status GetSmbiosString(std::span<const std::uint8_t> table, std::size_t structure, std::uint8_t number,
                                 std::string& text);

}  // namespace vtx::fingerprint
