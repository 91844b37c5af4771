#include "translation/query_string.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace vtx::event_manager::google_analytics {
namespace {

// The bytes that pass unescaped are the classic locale's letters and digits and the other
// unreserved characters of RFC 3986; the process locale has no say.
constexpr bool Escapes(unsigned char c) {
  const bool passes = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
  return !passes;
}

struct ByteTable {
  bool escapes[256];
};
constexpr ByteTable kByteTable = [] {
  ByteTable table{};
  for (int c = 0; c < 256; ++c) table.escapes[c] = Escapes(static_cast<unsigned char>(c));
  return table;
}();

constexpr char kHexDigits[] = "0123456789ABCDEF";

// An escaped byte takes three.
constexpr std::size_t kMaxEscapedSize = 3;

// Bytes are classified sixteen at a time and written eight at a time, as two halves.
using Half = std::uint64_t;
constexpr std::size_t kHalfBytes = sizeof(Half);
constexpr std::size_t kBlockBytes = 2 * kHalfBytes;

static_assert(std::endian::native == std::endian::little,
              "a half's lowest byte is taken as the text's first");

// Halves are stored whole, whatever part of them counts, so the buffer has one half more than
// the text can need.
constexpr std::size_t kStoreSlack = kHalfBytes;

// Hits up to this size are encoded on the stack and copied out at their size: the worst-case
// room of a typical hit is beyond the sizes the allocator serves from its quick lists, and
// zero-filling it cost more than the copy does.
constexpr std::size_t kStackRoom = 3072;

Half LoadHalf(const unsigned char* in) {
  Half half;
  std::memcpy(&half, in, kHalfBytes);
  return half;
}

void StoreHalf(char* out, Half half) { std::memcpy(out, &half, kHalfBytes); }

// Bit i is set when byte i of the sixteen (those of `low`, then those of `high`) escapes.
unsigned EscapingBytes(Half low, Half high) {
#if defined(__SSE2__)
  using Lanes = unsigned char __attribute__((vector_size(16)));
  using SignedLanes = char __attribute__((vector_size(16)));
  using Halves = Half __attribute__((vector_size(16)));
  const Halves halves = {low, high};
  Lanes bytes;
  std::memcpy(&bytes, &halves, sizeof bytes);
  // Setting 0x20 takes the upper-case letters onto the lower-case ones and nothing else there.
  const Lanes folded = bytes | 0x20;
  // Differences of unsigned bytes: one comparison per range.
  const auto passes =
      ((folded - 'a') < 26) | ((bytes - '0') < 10) | ((bytes - '-') < 2) | (bytes == '_') | (bytes == '~');
  return static_cast<unsigned>(__builtin_ia32_pmovmskb128(std::bit_cast<SignedLanes>(~passes)));
#else
  unsigned escaping = 0;
  for (std::size_t i = 0; i < kHalfBytes; ++i) {
    escaping |= unsigned{kByteTable.escapes[(low >> (8 * i)) & 0xFF]} << i;
    escaping |= unsigned{kByteTable.escapes[(high >> (8 * i)) & 0xFF]} << (kHalfBytes + i);
  }
  return escaping;
#endif
}

char* EncodeByte(unsigned char byte, char* out) {
  if (!kByteTable.escapes[byte]) {
    *out = static_cast<char>(byte);
    return out + 1;
  }
  out[0] = '%';
  out[1] = kHexDigits[byte >> 4];
  out[2] = kHexDigits[byte & 0x0F];
  return out + 3;
}

// Writes the eight bytes of `half`; bit i of `escaping` is set when byte i escapes. The runs
// between escapes go out with a whole store each.
char* EncodeHalf(Half half, unsigned escaping, char* out) {
  std::size_t done = 0;
  while (escaping != 0) {
    const auto at = static_cast<std::size_t>(std::countr_zero(escaping));
    StoreHalf(out, half >> (8 * done));
    out += at - done;
    const auto byte = static_cast<unsigned char>(half >> (8 * at));
    out[0] = '%';
    out[1] = kHexDigits[byte >> 4];
    out[2] = kHexDigits[byte & 0x0F];
    out += 3;
    done = at + 1;
    escaping &= escaping - 1;
  }
  if (done < kHalfBytes) {
    StoreHalf(out, half >> (8 * done));
    out += kHalfBytes - done;
  }
  return out;
}

// Writes the escaped text at `out`, which has room for kMaxEscapedSize bytes per byte of `text`
// and kStoreSlack beyond, and answers where it ends. Hits are mostly words and numbers, so
// blocks that escape nothing are the common case and go out as they came. A hit's keys and
// many of its values are a few bytes long: below a half, table lookups cost less than
// assembling a partial block would, and a call per text cost a tenth of the whole hit's time.
[[gnu::always_inline]] inline char* EncodeInto(std::string_view text, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = in + text.size();
  for (; static_cast<std::size_t>(end - in) >= kBlockBytes; in += kBlockBytes) {
    const Half low = LoadHalf(in);
    const Half high = LoadHalf(in + kHalfBytes);
    const unsigned escaping = EscapingBytes(low, high);
    if (escaping == 0) {
      StoreHalf(out, low);
      StoreHalf(out + kHalfBytes, high);
      out += kBlockBytes;
    } else {
      out = EncodeHalf(low, escaping & 0xFF, out);
      out = EncodeHalf(high, escaping >> kHalfBytes, out);
    }
  }
  if (static_cast<std::size_t>(end - in) >= kHalfBytes) {
    const Half low = LoadHalf(in);
    const unsigned escaping = EscapingBytes(low, 0) & 0xFF;
    if (escaping == 0) {
      StoreHalf(out, low);
      out += kHalfBytes;
    } else {
      out = EncodeHalf(low, escaping, out);
    }
    in += kHalfBytes;
  }
  // Four bytes that pass are tested with one branch and copied at once.
  if (end - in >= 4 && !(kByteTable.escapes[in[0]] | kByteTable.escapes[in[1]] | kByteTable.escapes[in[2]] |
                         kByteTable.escapes[in[3]])) {
    std::memcpy(out, in, 4);
    out += 4;
    in += 4;
  }
  for (; in != end; ++in) out = EncodeByte(*in, out);
  return out;
}

// Room for `size` bytes escaped; std::length_error when no string can hold it, rather than a
// count that wrapped around.
std::size_t RoomFor(std::size_t size) {
  if (size > (std::string().max_size() - kStoreSlack) / kMaxEscapedSize) throw std::length_error("EncodeQueryString");
  return size * kMaxEscapedSize;
}

// What `encode(out)` writes, given room for `room` bytes and kStoreSlack beyond; it answers
// where it ended.
template <class Encode>
std::string EncodeWithRoom(std::size_t room, Encode encode) {
  if (room + kStoreSlack <= kStackRoom) {
    char buffer[kStackRoom];  // written before it is read: not filled first, on purpose
    return std::string(buffer, static_cast<std::size_t>(encode(buffer) - buffer));
  }
  std::string encoded(room + kStoreSlack, '\0');
  encoded.resize(static_cast<std::size_t>(encode(encoded.data()) - encoded.data()));
  return encoded;
}

}  // namespace

std::string PercentEncode(std::string_view text) {
  return EncodeWithRoom(RoomFor(text.size()), [text](char* out) { return EncodeInto(text, out); });
}

std::string EncodeQueryString(const QueryParameters& parameters) {
  // Room for the worst case: one pass over the bytes, no growing. The texts are all in memory
  // at once, so their sizes and a byte for each "=" and "&" add up without wrapping around.
  std::size_t size = 0;
  for (const auto& [key, value] : parameters) size += key.size() + value.size() + 1;

  return EncodeWithRoom(RoomFor(size), [&parameters](char* out) {
    bool first = true;
    for (const auto& [key, value] : parameters) {
      if (!first) *out++ = '&';
      first = false;
      out = EncodeInto(key, out);
      *out++ = '=';
      out = EncodeInto(value, out);
    }
    return out;
  });
}

}  // namespace vtx::event_manager::google_analytics
