#include "translation/query_string.h"

#include <array>
#include <cstddef>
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

// An escaped byte takes three.
constexpr std::size_t kMaxEscapedSize = 3;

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
    const unsigned char byte = *in++;
    if (kPassesUnescaped[byte]) {
      *out++ = static_cast<char>(byte);
    } else {
      out[0] = '%';
      out[1] = kHexDigits[byte >> 4];
      out[2] = kHexDigits[byte & 0x0F];
      out += 3;
    }
  }
  return out;
}

// Room for `size` more bytes escaped on top of `room`; std::length_error when no string can hold
// it, rather than a count that wrapped around.
std::size_t AddRoom(std::size_t room, std::size_t size) {
  const std::size_t limit = std::string().max_size();
  if (size > (limit - room) / kMaxEscapedSize) throw std::length_error("EncodeQueryString");
  return room + size * kMaxEscapedSize;
}

}  // namespace

std::string PercentEncode(std::string_view text) {
  std::string encoded(AddRoom(0, text.size()), '\0');
  encoded.resize(static_cast<std::size_t>(EncodeInto(text, encoded.data()) - encoded.data()));
  return encoded;
}

std::string EncodeQueryString(const QueryParameters& parameters) {
  // Room for the worst case, cut to size at the end: one pass over the bytes, no growing.
  std::size_t room = 0;
  for (const auto& [key, value] : parameters) room = AddRoom(AddRoom(room, key.size()), value.size() + 1);

  std::string query(room, '\0');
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
