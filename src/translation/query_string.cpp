#include "translation/query_string.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace vtx::event_manager::google_analytics {
namespace {

// The bytes that pass unescaped: the classic locale's letters and digits and the other
// unreserved characters of RFC 3986.
constexpr std::array<bool, 256> kPassesUnescaped = [] {
  std::array<bool, 256> passes{};
  for (int c = 'A'; c <= 'Z'; ++c) passes[static_cast<std::size_t>(c)] = true;
  for (int c = 'a'; c <= 'z'; ++c) passes[static_cast<std::size_t>(c)] = true;
  for (int c = '0'; c <= '9'; ++c) passes[static_cast<std::size_t>(c)] = true;
  for (char c : std::string_view("-._~")) passes[static_cast<unsigned char>(c)] = true;
  return passes;
}();

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Each byte's form in the query, lowest byte first as the store writes it (the byte itself, or
// "%" and two digits), with its length in the top byte.
constexpr std::array<std::uint32_t, 256> kForms = [] {
  std::array<std::uint32_t, 256> forms{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    forms[byte] = kPassesUnescaped[byte] ? byte | (1u << 24)
                                         : '%' | (std::uint32_t{static_cast<unsigned char>(kHexDigits[byte >> 4])} << 8) |
                                               (std::uint32_t{static_cast<unsigned char>(kHexDigits[byte & 0x0F])} << 16) |
                                               (3u << 24);
  }
  return forms;
}();

// An escaped byte takes three.
constexpr std::size_t kMaxEscapedSize = 3;

// The four-byte store of the last byte's form may pass the room by one.
constexpr std::size_t kStoreSlack = 1;

// Bytes taken as one block when all of them pass.
constexpr std::size_t kBlock = 4;

// Writes the escaped text at `out`, which has room for kMaxEscapedSize bytes per byte of `text`,
// and answers where it ends. Hits are mostly words and numbers: a block of bytes that all pass
// is tested with one branch and copied at once.
char* EncodeInto(std::string_view text, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = in + text.size();
  while (in != end) {
    if (static_cast<std::size_t>(end - in) >= kBlock) {
      bool all_pass = true;
      for (std::size_t i = 0; i < kBlock; ++i) all_pass &= kPassesUnescaped[in[i]];
      if (all_pass) {
        std::memcpy(out, in, kBlock);
        in += kBlock;
        out += kBlock;
        continue;
      }
    }
    // One store whatever the byte: its escape or itself, and the spare bytes of the store are
    // overwritten by the next or cut off at the end.
    const std::uint32_t form = kForms[*in++];
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(out, &form, sizeof form);
    } else {
      for (int i = 0; i < 3; ++i) out[i] = static_cast<char>(form >> (8 * i));
    }
    out += form >> 24;
  }
  return out;
}

// Room for `size` more bytes escaped on top of `room`; std::length_error when no string can hold
// it, rather than a count that wrapped around.
std::size_t AddRoom(std::size_t room, std::size_t size) {
  const std::size_t limit = std::string().max_size();
  if (size > (limit - kStoreSlack - room) / kMaxEscapedSize) throw std::length_error("EncodeQueryString");
  return room + size * kMaxEscapedSize;
}

}  // namespace

std::string PercentEncode(std::string_view text) {
  std::string encoded(AddRoom(0, text.size()) + kStoreSlack, '\0');
  encoded.resize(static_cast<std::size_t>(EncodeInto(text, encoded.data()) - encoded.data()));
  return encoded;
}

std::string EncodeQueryString(const QueryParameters& parameters) {
  // Room for the worst case, cut to size at the end: one pass over the bytes, no growing.
  std::size_t room = 0;
  for (const auto& [key, value] : parameters) room = AddRoom(AddRoom(room, key.size()), value.size() + 1);

  std::string query(room + kStoreSlack, '\0');
  char* out = query.data();
  bool first = true;
  for (const auto& [key, value] : parameters) {
    if (!first) *out++ = '&';
    first = false;
    out = EncodeInto(key, out);
    *out++ = '=';
    out = EncodeInto(value, out);
  }
  query.resize(static_cast<std::size_t>(out - query.data()));
  return query;
}

}  // namespace vtx::event_manager::google_analytics
