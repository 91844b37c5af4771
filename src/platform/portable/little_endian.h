#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vtx::platform::portable {

// Fields of device replies, firmware tables and the requests built for them are little-endian
// whatever the machine; they are read and written byte by byte. The caller has checked that the
// field lies inside the bytes.

inline std::uint16_t ReadLittleEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::uint32_t ReadLittleEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(ReadLittleEndian16(bytes, at)) |
         static_cast<std::uint32_t>(ReadLittleEndian16(bytes, at + 2)) << 16;
}

inline std::uint64_t ReadLittleEndian64(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint64_t>(ReadLittleEndian32(bytes, at)) |
         static_cast<std::uint64_t>(ReadLittleEndian32(bytes, at + 4)) << 32;
}

inline void WriteLittleEndian32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Whether the bytes at `at` are the ASCII text `text` (false when they run out first).
inline bool BytesAreText(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view text) {
  if (at > bytes.size() || bytes.size() - at < text.size()) return false;
  return std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

}  // namespace vtx::platform::portable
